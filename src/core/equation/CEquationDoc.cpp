/*
 * Line handling and controller-file input and output for an equation set. The document owns its
 * lines as unique_ptrs; the index operations check bounds and hand out raw pointers that stay
 * owned by the vector. parseLine passes assignsTemp to EquationSyntax::parse as its temp-register
 * test, and revalidate reparses a copy of the line and then rebuilds its text. writeDeviceFile
 * compiles the lines and writes "equation.cfg" through CSafeSave; readDeviceFile replaces every
 * line with those decoded from that file.
 */
#include "core/equation/CEquationDoc.h"

#include "core/app/BusyFlag.h"
#include "core/app/CDataFolder.h"
#include "core/app/CUserInterface.h"
#include "core/db/CSafeSave.h"
#include "core/equation/EquationDeviceFile.h"
#include "core/equation/EquationSyntax.h"
#include "core/filetransfer/TransferKinds.h"

#include <QDir>
#include <QFile>

using namespace EquationSyntax;

namespace {

QString fileNameOf(const QString& path)
{
    // lastIndexOf gives -1 when there is no separator, so +1 keeps the whole text;
    // "C:\\sets/a.tk4equ" gives "a.tk4equ".
    return path.mid(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

} // namespace

CEquationDoc::CEquationDoc() = default;
CEquationDoc::~CEquationDoc() = default;

CEquation* CEquationDoc::line(int index) const
{
    // Returns null outside the list; the line stays owned by the document.
    return index >= 0 && index < lineCount() ? m_lines.at(size_t(index)).get() : nullptr;
}

int CEquationDoc::indexOf(const CEquation* line) const
{
    // Matches by pointer identity, not by content.
    for (int i = 0; i < lineCount(); ++i) {
        if (m_lines.at(size_t(i)).get() == line)
            return i;
    }
    return -1;
}

CEquation* CEquationDoc::insertLine(int index, std::unique_ptr<CEquation> line)
{
    // The raw pointer is taken before the move, which empties line.
    CEquation* raw = line.get();
    if (index < 0 || index > lineCount())
        index = lineCount();
    m_lines.insert(m_lines.begin() + index, std::move(line));
    return raw;
}

std::unique_ptr<CEquation> CEquationDoc::takeLine(int index)
{
    if (index < 0 || index >= lineCount())
        return nullptr;
    // The line is moved out before erase; otherwise erase would destroy it.
    auto taken = std::move(m_lines.at(size_t(index)));
    m_lines.erase(m_lines.begin() + index);
    return taken;
}

bool CEquationDoc::swapLines(int a, int b)
{
    if (a < 0 || b < 0 || a >= lineCount() || b >= lineCount())
        return false;
    std::swap(m_lines.at(size_t(a)), m_lines.at(size_t(b)));
    return true;
}

bool CEquationDoc::assignsTemp(int type, int registerNumber) const
{
    for (const auto& l : m_lines) {
        if (int(l->resultType) == type && l->registerNumber == registerNumber)
            return true;
    }
    return false;
}

int CEquationDoc::parseLine(CEquation& line, const QString& text) const
{
    return parse(line, text, [this](int type, int reg) { return assignsTemp(type, reg); });
}

int CEquationDoc::revalidate(CEquation& line, bool describeReferences) const
{
    if (line.isComment()) {
        line.displayText = commentText(line.displayText);
        return ParseOk;
    }
    // Parsing a copy keeps parse from changing the stored operands; only displayText of the real
    // line changes. The operand limit is checked only when the parse succeeded.
    CEquation copy = line;
    int code = parseLine(copy, expressionText(line));
    if (code == ParseOk)
        code = checkOperandLimit(copy);
    // The text is rebuilt whatever the code, so a faulty line still shows its current text.
    line.displayText = displayText(line, describeReferences ? References::Described : References::Numbers);
    return code;
}

QString CEquationDoc::title() const
{
    if (!m_title.isEmpty())
        return m_title;
    // Order: explicit title, then the path's file name, then "Equation1".
    return m_path.isEmpty() ? QStringLiteral("Equation1") : fileNameOf(m_path);
}

bool CEquationDoc::newDocument()
{
    if (BusyFlag::isSet())
        return false;
    m_lines.clear();
    m_name.clear();
    m_disableAtDownload = false;
    m_path.clear();
    m_fromEqx = false;
    // A new set counts as modified, so closing it asks about saving.
    m_modified = true;
    return true;
}

QString CEquationDoc::writeDeviceFile(const QString& folder) const
{
    const EquationDeviceFile::Compiled compiled = EquationDeviceFile::compile(m_lines, m_disableAtDownload);
    // Empty bytes mean compile failed; its error is shown and nothing is written.
    if (compiled.bytes.isEmpty()) {
        reportMessage(compiled.error);
        return QString();
    }
    const QString dir = folder.isEmpty() ? CDataFolder::current() : folder;
    // With both the folder and the data folder empty, the path is the bare file name, relative to
    // the working directory.
    const QString path
        = (dir.isEmpty() ? QString() : QDir(dir).path() + QLatin1Char('/')) + TransferKinds::equationDeviceFile();
    auto progress = CUserInterface::current().beginProgress(QStringLiteral("Uploading Equation..."));
    if (progress)
        progress->setText(QStringLiteral("Sending..."));
    CSafeSave save(path);
    QFile out;
    bool written = save.begin();
    // The temporary file is committed only when it opened and every byte was written and flushed.
    if (written) {
        out.setFileName(save.tempPath());
        written = out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && out.write(compiled.bytes) == compiled.bytes.size() && out.flush();
        out.close();
    }
    if (!written || !save.commit()) {
        reportMessage(QStringLiteral("Unable to create output file."));
        return QString();
    }
    return path;
}

bool CEquationDoc::readDeviceFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reportMessage(path + QStringLiteral(" not found."));
        return false;
    }
    auto progress = CUserInterface::current().beginProgress(QStringLiteral("Reading Report..."));
    if (progress)
        progress->setText(QStringLiteral("Uploading..."));
    // One byte past the buffer is enough to tell that the file does not fit.
    const QByteArray bytes = file.read(EquationDeviceFile::kReadBufferSize + 1);
    EquationDeviceFile::Read read = EquationDeviceFile::read(bytes);
    if (!read.ok) {
        reportMessage(read.error);
        return false;
    }
    // Notes are shown but do not stop the read.
    for (const QString& note : read.notes)
        reportMessage(note);
    // Only lines and the download flag change; name and path stay as they were.
    m_lines = std::move(read.lines);
    m_disableAtDownload = read.disableAtDownload;
    m_modified = true;
    return true;
}
