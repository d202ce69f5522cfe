/*
 * Reads and writes the set's own archive. openDocument checks that the file exists, that it can be
 * opened and its size, then hands the bytes to readArchive; saveDocument writes archiveBytes
 * through CSafeSave, and saveModified asks the user first. The archive holds a header, a fixed
 * name field, the download flag and a line count. Each line then has a class tag and a result
 * type, followed by either comment text or a register, five operand triples and the disabled flag.
 * readArchive builds every line in a local vector and assigns the members only after all checks
 * pass, so a failed read leaves the document untouched.
 */
#include "core/app/BusyFlag.h"
#include "core/app/CUserInterface.h"
#include "core/archive/CArchiveReader.h"
#include "core/archive/CArchiveWriter.h"
#include "core/archive/CFileHeader.h"
#include "core/db/CSafeSave.h"
#include "core/equation/CEquationDoc.h"
#include "core/equation/EquationSyntax.h"
#include "core/report/CLegacyReferences.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace EquationSyntax;

namespace {

constexpr quint32 kMagic = 30569;
constexpr quint32 kPreviousMagic = 30567;
const char* const kClassName = "CEquation";
// One byte wider than kMaxNameLength.
constexpr int kNameField = 33;
// The smallest stored line: a class reference, its type and an empty comment.
constexpr int kSmallestLine = 2 + 4 + 1;
// 4 MiB, 4194304 bytes; used both as the size limit and as the read length.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

// Result types and register operands were renumbered after the first files.
void convertVersionZero(CEquation& line)
{
    // Type 42 becomes 82 while 41 stays; register operand 10752 becomes 20992, while 10751 stays.
    if (line.resultType > 41)
        line.resultType += 40;
    for (int i = 0; i < CEquation::kSlots; ++i) {
        if (line.operandKind[size_t(i)] == KindRegister && line.operandValue[size_t(i)] > 10751)
            line.operandValue[size_t(i)] += 10240;
    }
}

QString storedText(const CEquation& line)
{
    const int type = int(line.resultType);
    if (type == TypeComment)
        return line.displayText;
    const QString expr = expressionText(line);
    // Types that show a register put its number straight after the type name, with no space,
    // before " = ".
    if (typeShowsRegister(type))
        return QStringLiteral("%1%2 = %3").arg(typeName(type)).arg(line.registerNumber).arg(expr);
    return QStringLiteral("%1 = %2").arg(typeName(type), expr);
}

QString fileNameOf(const QString& path)
{
    return path.mid(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

} // namespace

bool CEquationDoc::openDocument(const QString& path)
{
    if (BusyFlag::isSet())
        return false;
    QFile file(path);
    if (!QFileInfo::exists(path)) {
        reportMessage(path + QStringLiteral(" not found."));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        reportMessage(QStringLiteral("Unable to read %1: %2").arg(path, file.errorString()));
        return false;
    }
    // A set of a few hundred lines is some kilobytes; anything far larger is no set.
    if (file.size() > kMaxFileSize) {
        reportMessage(QStringLiteral("%1 is not an equation set that can be read: it holds %2 bytes, more than %3.")
                          .arg(path)
                          .arg(file.size())
                          .arg(kMaxFileSize));
        return false;
    }
    // "eqx" anywhere in the lower-cased file name selects the conversions, not only the extension:
    // "myeqxset.tk4equ" matches too.
    const bool eqx = fileNameOf(path).toLower().contains(QLatin1String("eqx"));
    QString error;
    QStringList notes;
    if (!readArchive(file.read(kMaxFileSize), eqx, &error, &notes)) {
        reportMessage(QStringLiteral("%1 is not an equation set that can be read: %2").arg(path, error));
        return false;
    }
    for (const QString& note : notes)
        reportMessage(note);
    m_path = path;
    m_fromEqx = eqx;
    // A previous-generation file starts modified, so closing it offers a save in the current form.
    m_modified = eqx;
    CUserInterface::current().setStatusText(QStringLiteral("Equations Ready"));
    return true;
}

bool CEquationDoc::saveDocument(const QString& path)
{
    CSafeSave save(path);
    if (!save.begin()) {
        reportMessage(QStringLiteral("Unable to save %1: %2").arg(path, save.errorString()));
        return false;
    }
    QFile out(save.tempPath());
    const QByteArray bytes = archiveBytes();
    // On a failed write the function returns before commit, so the target is not replaced.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
        reportMessage(QStringLiteral("Unable to save %1: %2").arg(path, out.errorString()));
        return false;
    }
    out.close();
    if (!save.commit()) {
        reportMessage(QStringLiteral("Unable to save %1: %2").arg(path, save.errorString()));
        return false;
    }
    m_path = path;
    m_fromEqx = false;
    m_modified = false;
    return true;
}

bool CEquationDoc::saveModified()
{
    if (!m_modified)
        return true;
    const QString name = m_path.isEmpty() ? title() : fileNameOf(m_path);
    const int answer = reportMessage(
        QStringLiteral("Save changes to %1?").arg(name), QString(), MsgButtons::YesNoCancel, MsgIcon::Question);
    if (answer == IDCANCEL)
        return false;
    // Any answer other than Yes or Cancel discards the changes: the flag is cleared without
    // saving.
    if (answer != IDYES) {
        m_modified = false;
        return true;
    }
    // A save request set by the editor takes precedence, and its result is returned as is.
    if (m_saveRequest)
        return m_saveRequest(*this);
    QString target = m_path;
    if (target.isEmpty() || m_fromEqx) {
        // A previous-generation file is saved in the current form under a new name.
        QString proposed = name;
        // The ".eqx" ending is dropped so the proposed name carries no old extension.
        if (proposed.toLower().endsWith(QLatin1String(".eqx")))
            proposed.chop(4);
        target = CUserInterface::current().saveFileName(QStringLiteral("Save As"), proposed,
            QStringLiteral("Equation File (*.tk4equ)|*.tk4equ|All Files (*.*)|*.*||"));
    }
    // An empty name, such as a cancelled dialog, returns false and keeps the document open.
    return !target.isEmpty() && saveDocument(target);
}

QByteArray CEquationDoc::archiveBytes() const
{
    CArchiveWriter out;
    CFileHeader header;
    header.magic = kMagic;
    // readArchive converts only version exactly 0.0, so files written here are never converted.
    header.version = 0.01f;
    header.description = QByteArrayLiteral("TarnvikIV EquationSet(.EQ4)");
    header.notice = CFileHeader::defaultNotice();
    header.write(out);
    // The name is cut to 32 characters and stored as Latin-1.
    out.writeFixedText(m_name.left(kMaxNameLength).toLatin1(), kNameField);
    out.writeUInt32(m_disableAtDownload ? 1 : 0);
    out.writeCount(quint32(m_lines.size()));
    for (const auto& line : m_lines) {
        out.writeObjectTag(QString::fromLatin1(kClassName), 0);
        out.writeUInt32(line->resultType);
        // The field order here must match readArchive exactly; a comment line stores only its type
        // and text.
        if (line->isComment()) {
            out.writeString(line->displayText);
            continue;
        }
        out.writeUInt16(line->registerNumber);
        for (int i = 0; i < CEquation::kSlots; ++i) {
            out.writeDouble(line->operandValue[size_t(i)]);
            out.writeUInt32(line->operandKind[size_t(i)]);
            out.writeUInt32(line->operatorWord[size_t(i)]);
        }
        out.writeUInt32(line->disabled);
    }
    return out.data();
}

bool CEquationDoc::readArchive(const QByteArray& bytes, bool fromEqx, QString* error, QStringList* notes)
{
    // The error is filled in only when a pointer was given; the lambda always returns false.
    auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    CArchiveReader in(bytes);
    CFileHeader header;
    if (!header.read(in))
        return failed(in.errorString());
    // Both the current and the previous mark are accepted.
    if (header.magic != kMagic && header.magic != kPreviousMagic)
        return failed(QStringLiteral("the file does not start with an equation set's mark (%1)").arg(header.magic));
    const QString name = QString::fromLatin1(in.readFixedText(kNameField));
    const bool disable = in.readUInt32() != 0;
    const quint32 count = in.readCount(kSmallestLine);
    std::vector<std::unique_ptr<CEquation>> lines;
    // The loop also stops when the reader fails; that failure is reported after the loop.
    for (quint32 n = 0; n < count && in.ok(); ++n) {
        const CArchiveReader::ObjectTag tag = in.readObjectTag();
        if (!in.ok())
            break;
        // A null tag or any other class fails the whole read.
        if (tag.isNull || tag.className != QLatin1String(kClassName))
            return failed(QStringLiteral("line %1 is a \"%2\", not an equation line").arg(n + 1).arg(tag.className));
        auto line = std::make_unique<CEquation>();
        line->resultType = in.readUInt32();
        if (line->resultType == TypeComment) {
            line->displayText = in.readString();
        } else {
            line->registerNumber = in.readUInt16();
            for (int i = 0; i < CEquation::kSlots; ++i) {
                line->operandValue[size_t(i)] = in.readDouble();
                line->operandKind[size_t(i)] = in.readUInt32();
                line->operatorWord[size_t(i)] = in.readUInt32();
            }
            line->disabled = in.readUInt32();
        }
        if (!in.ok())
            break;
        // Exact float comparison; only a stored 0.0 triggers the renumbering.
        if (header.version == 0.0f)
            convertVersionZero(*line);
        // Checked after conversion, so the renumbered values are the ones validated.
        if (const QString problem = line->problem(); !problem.isEmpty())
            return failed(QStringLiteral("line %1 has %2").arg(n + 1).arg(problem));
        lines.push_back(std::move(line));
    }
    if (!in.ok())
        return failed(in.errorString());

    QStringList told;
    if (fromEqx) {
        QString tableError;
        // A missing table is noted but not fatal: every reference then becomes 0 and gets a note.
        const bool haveTable = CLegacyReferences::instance().ensureLoaded(&tableError);
        if (!haveTable)
            told << tableError;
        for (size_t n = 0; n < lines.size(); ++n) {
            CEquation& line = *lines.at(n);
            if (line.resultType == TypeUserAlarm) {
                // The old files kept the alarm's number in the first operand.
                const double number = line.operandValue[0];
                // An operand of 12.0 gives registerNumber 12 and the operand becomes the integer
                // 1; 12.5 or -1 fails the read.
                if (!(number >= 0 && number <= 65535 && number == std::floor(number)))
                    return failed(QStringLiteral("line %1 sets the user alarm %2, which is no alarm number")
                                      .arg(n + 1)
                                      .arg(number));
                line.registerNumber = uint16_t(number);
                line.operandKind[0] = KindInteger;
                line.operandValue[0] = 1;
            }
            for (int i = 0; i < CEquation::kSlots; ++i) {
                if (line.operandKind[size_t(i)] != KindReference)
                    continue;
                // Clamped before the cast, so a negative value reads as 0.
                const uint32_t old = uint32_t(qBound(0.0, line.operandValue[size_t(i)], 4294967295.0));
                const uint32_t converted = haveTable ? CLegacyReferences::instance().convert(old, true) : 0;
                // This note counts operands and equations from zero, while the failure messages
                // count lines from one.
                if (converted == 0)
                    told << QStringLiteral("Issue converting operand %1 in equation %2.").arg(i).arg(n);
                line.operandValue[size_t(i)] = converted;
            }
        }
    }
    // Every line's text is rebuilt from its stored fields; a comment keeps its own text.
    for (auto& line : lines)
        line->displayText = storedText(*line);

    // The members change only here, after every check has passed.
    m_name = name.left(kMaxNameLength);
    m_disableAtDownload = disable;
    m_lines = std::move(lines);
    if (notes)
        *notes << told;
    return true;
}
