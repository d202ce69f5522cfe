#pragma once

#include "core/equation/CEquation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// An equation set: its name, its download flag and its lines, which it owns. It reads
// and writes the set's own file (.tk4equ, and the previous generation's .EQX) and
// the controller's "equation.cfg".
class CEquationDoc {
public:
    static constexpr int kMaxNameLength = 32;
    // The editor's limit on lines.
    static constexpr int kMaxLines = 200;

    CEquationDoc();
    ~CEquationDoc();
    CEquationDoc(const CEquationDoc&) = delete;
    CEquationDoc& operator=(const CEquationDoc&) = delete;

    // The set.
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name.left(kMaxNameLength); }
    bool disableAtDownload() const { return m_disableAtDownload; }
    void setDisableAtDownload(bool on) { m_disableAtDownload = on; }
    const std::vector<std::unique_ptr<CEquation>>& lines() const { return m_lines; }
    int lineCount() const { return int(m_lines.size()); }
    CEquation* line(int index) const;
    int indexOf(const CEquation* line) const;
    // Takes the line; an index outside the list appends it.
    CEquation* insertLine(int index, std::unique_ptr<CEquation> line);
    std::unique_ptr<CEquation> takeLine(int index);
    void removeLine(int index) { takeLine(index); }
    // Swaps two lines; false when either index is outside the list.
    bool swapLines(int a, int b);
    void clearLines() { m_lines.clear(); }

    // Whether some line assigns a temporary register: the condition on TEMPBOOLn and
    // TEMPFLOATn in typed text.
    bool assignsTemp(int type, int registerNumber) const;
    // Parses typed text into a line of this set (0 or an error code of EquationSyntax).
    int parseLine(CEquation& line, const QString& text) const;
    // Parses the line's own expression again and rebuilds its text; the code as parse gives it.
    int revalidate(CEquation& line, bool describeReferences = true) const;

    // The document.
    bool isModified() const { return m_modified; }
    void setModifiedFlag(bool modified = true) { m_modified = modified; }
    const QString& pathName() const { return m_path; }
    void setPathName(const QString& path) { m_path = path; }
    QString title() const;
    void setTitle(const QString& title) { m_title = title; }
    // Read from a previous-generation file: saving it asks for a new name.
    bool fromPreviousGeneration() const { return m_fromEqx; }

    // New set: empty and modified; refused while the main frame is busy.
    bool newDocument();
    // Reads a .tk4equ or .EQX file; on failure the user has been told and the
    // document is as it was.
    bool openDocument(const QString& path);
    // Writes the set's file beside the target and renames it over; false with the
    // reason told.
    bool saveDocument(const QString& path);
    // Asks "Save changes to %s?"; false keeps the document open. Yes saves through
    // the save request when one is set (the editor's Save command), else to the path.
    bool saveModified();
    void setSaveRequest(std::function<bool(CEquationDoc&)> request) { m_saveRequest = std::move(request); }

    // The file's bytes, and reading them; fromEqx applies the previous generation's
    // conversions. A failed read leaves the document untouched and tells why.
    QByteArray archiveBytes() const;
    bool readArchive(const QByteArray& bytes, bool fromEqx, QString* error, QStringList* notes = nullptr);

    // Builds "equation.cfg" in the folder (the data folder when empty) for a send;
    // returns its path, or empty when nothing is to be sent (the reason has been told).
    QString writeDeviceFile(const QString& folder = QString()) const;
    // Rebuilds the lines from an "equation.cfg" received from the controller.
    bool readDeviceFile(const QString& path);

private:
    QString m_name;
    bool m_disableAtDownload = false;
    std::vector<std::unique_ptr<CEquation>> m_lines;
    QString m_path;
    QString m_title;
    bool m_modified = false;
    bool m_fromEqx = false;
    std::function<bool(CEquationDoc&)> m_saveRequest;
};
