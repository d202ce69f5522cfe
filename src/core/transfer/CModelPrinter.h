#pragma once

#include <QString>
#include <QStringList>

class CBrivaneDoc;
class CDirectory;
class CParam;
class CSubdirectory;

// The fixed-pitch text layout in which directories, subdirectories and whole
// configurations are printed: 84 lines a page, each page's text starting on its
// fourth line.
class CModelPrinter {
public:
    static constexpr int kLinesPerPage = 84;
    static constexpr int kFirstLine = 3;

    struct Options {
        bool suppressUnused = false;
        bool printSecLvl = false;
        int suppressBelowLvl = 0;
        static Options fromSettings();
    };

    CModelPrinter(const CBrivaneDoc* doc, Options options);

    void printDocument();
    void printDirectory(const CDirectory& dir);
    void printSubdirectory(const CSubdirectory& sub);

    // The printed lines in order, without page breaks.
    const QStringList& lines() const { return m_lines; }
    // The lines laid out on pages: each page holds kLinesPerPage lines, the
    // first kFirstLine of them left for the heading.
    QList<QStringList> pages(const QString& heading = QString()) const;
    // The pages as one text, pages separated by form feeds.
    QString text(const QString& heading = QString()) const;

    // code: the parameter's ID as the list shows it (ParamEditing::codeOf).
    QString paramLine(const CParam& p, int row, const QString& code) const;
    bool isUnusedRecipe(const CSubdirectory& sub) const;

private:
    bool printable(const CParam& p) const;

    const CBrivaneDoc* m_doc;
    Options m_options;
    QStringList m_lines;
};
