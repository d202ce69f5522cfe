// equation: new, parse, dump, compile, read and import of equation sets.
#include "cli/CliCommand.h"
#include "core/db/CSafeSave.h"
#include "core/equation/CEquationDoc.h"
#include "core/equation/EquationDeviceFile.h"
#include "core/equation/EquationSyntax.h"
#include "core/session/CCoreSession.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace EquationSyntax;

namespace {

// Usage text printed on standard error by usage() whenever the subcommand or its arguments do not
// fit.
const char* const kUsage = "usage: brivane-cli equation new -o OUT.tk4equ\n"
                           "       brivane-cli equation parse \"TEXT\" [--type N] [--register N] [--set FILE]\n"
                           "       brivane-cli equation dump FILE [--json]\n"
                           "       brivane-cli equation compile FILE.tk4equ -o equation.cfg\n"
                           "       brivane-cli equation read equation.cfg -o OUT.tk4equ\n"
                           "       brivane-cli equation import OLD.EQX -o OUT.tk4equ\n";

int usage()
{
    cliErr() << kUsage;
    return 2;
}

// Arguments with "-o PATH" and "--name VALUE" options taken out.
struct Args {
    // Every word that is not a known option. Unknown "--" words land here too rather than failing,
    // and a repeated option keeps its last value.
    QStringList plain;
    QString output;
    QString type;
    QString reg;
    QString set;
    bool json = false;
    bool ok = true;
};

// Only a known valued option without a following word makes the result fail; each subcommand then
// checks which fields it needs.
Args split(const QStringList& args)
{
    Args a;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        QString* value = arg == QLatin1String("-o") ? &a.output
            : arg == QLatin1String("--type")        ? &a.type
            : arg == QLatin1String("--register")    ? &a.reg
            : arg == QLatin1String("--set")         ? &a.set
                                                    : nullptr;
        if (value) {
            if (i + 1 >= args.size()) {
                a.ok = false;
                return a;
            }
            *value = args.at(++i);
        } else if (arg == QLatin1String("--json")) {
            a.json = true;
        } else {
            a.plain << arg;
        }
    }
    return a;
}

// Writes into CSafeSave's temporary file and commits only if opening, writing every byte and
// flushing all succeeded. The error shown is CSafeSave's own when it has one, otherwise the
// file's.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    CSafeSave save(path);
    QFile out;
    bool ok = save.begin();
    if (ok) {
        out.setFileName(save.tempPath());
        ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size() && out.flush();
        out.close();
    }
    if (!ok || !save.commit()) {
        cliErr() << "brivane-cli: unable to write " << path << ": "
                 << (save.errorString().isEmpty() ? out.errorString() : save.errorString()) << "\n";
        return false;
    }
    return true;
}

// Creates an empty equation document and saves it under -o; it takes no plain words.
int cmdNew(const Args& a, QTextStream& out)
{
    if (!a.plain.isEmpty() || a.output.isEmpty())
        return usage();
    CEquationDoc doc;
    if (!doc.newDocument() || !doc.saveDocument(a.output))
        return 1;
    out << "Created " << a.output << "\n";
    return 0;
}

// The number a digital output, timer or analog output type carries; 0 for the
// types whose register is chosen.
int numberOfType(int type)
{
    // For example, the third digital output type, TypeDigOutFirst + 2, carries the number 3.
    if (type >= TypeDigOutFirst && type <= TypeDigOutLast)
        return type - TypeDigOutFirst + 1;
    if (type >= TypeTimerFirst && type <= TypeTimerLast)
        return type - TypeTimerFirst + 1;
    if (type >= TypeAnaOutFirst && type <= TypeAnaOutLast)
        return type - TypeAnaOutFirst + 1;
    return 0;
}

// Parses one equation line for a result type (default TypeTempBool) and register (default 1). It
// prints either the parse error or the line's described display text.
int cmdParse(const Args& a, QTextStream& out)
{
    if (a.plain.size() != 1)
        return usage();
    CEquation line;
    line.resultType = TypeTempBool;
    line.registerNumber = 1;
    bool ok = true;
    if (!a.type.isEmpty())
        line.resultType = a.type.toUInt(&ok);
    if (!ok || line.resultType >= uint32_t(TypeCount) || line.resultType == uint32_t(TypeComment)) {
        cliErr() << "brivane-cli: --type must be a result type from 0 to 106 other than 99\n";
        return 2;
    }
    // toUShort fails above 65535, which is what the message below reports.
    if (!a.reg.isEmpty())
        line.registerNumber = a.reg.toUShort(&ok);
    if (!ok) {
        cliErr() << "brivane-cli: --register must be a number from 0 to 65535\n";
        return 2;
    }
    // Outputs and timers are numbered by their type, as in the editor.
    if (const int fixed = numberOfType(int(line.resultType)); fixed > 0) {
        if (!a.reg.isEmpty() && line.registerNumber != fixed) {
            cliErr() << "brivane-cli: result type " << line.resultType << " is " << typeName(int(line.resultType))
                     << fixed << "; --register cannot change that\n";
            return 2;
        }
        line.registerNumber = uint16_t(fixed);
    }
    // A temporary must be assigned by a line of the given set, as in the editor.
    CEquationDoc set;
    // Without --set the lookup runs against an empty document.
    if (!a.set.isEmpty() && !set.openDocument(a.set))
        return 1;
    // The operand limit is checked only after a successful parse, so a syntax error is reported
    // before a limit error.
    int code = parse(line, a.plain.at(0), [&](int type, int reg) { return set.assignsTemp(type, reg); });
    if (code == ParseOk)
        code = checkOperandLimit(line);
    if (code != ParseOk) {
        out << errorMessage(code) << "\n";
        return 1;
    }
    out << cliPrintable(displayText(line, References::Described)) << "\n";
    return 0;
}

// Comment lines carry only type, name and text. Other lines also get register, disabled state, and
// kSlots operands and operators paired by slot index.
QJsonObject lineJson(const CEquation& line)
{
    QJsonObject o;
    o[QStringLiteral("result_type")] = int(line.resultType);
    o[QStringLiteral("result")] = typeName(int(line.resultType));
    o[QStringLiteral("text")] = line.displayText;
    if (line.isComment())
        return o;
    o[QStringLiteral("register")] = line.registerNumber;
    o[QStringLiteral("disabled")] = !line.isEnabled();
    QJsonArray operands;
    QJsonArray operators;
    for (int i = 0; i < CEquation::kSlots; ++i) {
        QJsonObject operand;
        operand[QStringLiteral("kind")] = int(line.operandKind[size_t(i)]);
        operand[QStringLiteral("value")] = line.operandValue[size_t(i)];
        operand[QStringLiteral("text")] = operandText(line, i);
        operands << operand;
        QJsonObject op;
        op[QStringLiteral("name")] = operatorName(line.operatorIndex(i));
        op[QStringLiteral("not")] = line.hasNot(i);
        operators << op;
    }
    o[QStringLiteral("operands")] = operands;
    o[QStringLiteral("operators")] = operators;
    return o;
}

// A name ending in .cfg (any case) or exactly equation_set.txt is read as a device file; anything
// else is opened as a document.
bool openSet(CEquationDoc& doc, const QString& path)
{
    if (QFileInfo(path).fileName().toLower().endsWith(QLatin1String(".cfg"))
        || QFileInfo(path).fileName() == QLatin1String("equation_set.txt"))
        return doc.readDeviceFile(path);
    return doc.openDocument(path);
}

// The text listing revalidates each line and appends any error; the JSON form reports lines as
// stored without revalidating.
int cmdDump(const Args& a, QTextStream& out)
{
    if (a.plain.size() != 1)
        return usage();
    CEquationDoc doc;
    if (!openSet(doc, a.plain.at(0)))
        return 1;
    if (a.json) {
        QJsonObject root;
        root[QStringLiteral("file")] = a.plain.at(0);
        root[QStringLiteral("name")] = doc.name();
        root[QStringLiteral("disable_at_download")] = doc.disableAtDownload();
        QJsonArray lines;
        for (const auto& l : doc.lines())
            lines << lineJson(*l);
        root[QStringLiteral("lines")] = lines;
        out << QJsonDocument(root).toJson(QJsonDocument::Indented);
        return 0;
    }
    out << "Equation set \"" << cliPrintable(doc.name()) << "\""
        << (doc.disableAtDownload() ? ", disabled at download" : "") << ", " << doc.lineCount() << " lines\n";
    for (int i = 0; i < doc.lineCount(); ++i) {
        CEquation& line = *doc.line(i);
        const int code = doc.revalidate(line);
        // One-based line numbers, right-justified to three columns; a "-" marks a disabled line.
        out << QString::number(i + 1).rightJustified(3) << (line.isEnabled() ? "  " : " -")
            << cliPrintable(line.displayText);
        if (code != ParseOk)
            out << "   [" << errorMessage(code) << "]";
        out << "\n";
    }
    return 0;
}

int cmdCompile(const Args& a, QTextStream& out)
{
    if (a.plain.size() != 1 || a.output.isEmpty())
        return usage();
    CEquationDoc doc;
    if (!doc.openDocument(a.plain.at(0)))
        return 1;
    const auto compiled = EquationDeviceFile::compile(doc.lines(), doc.disableAtDownload());
    // Compilation signals failure with an empty byte array and its reason in compiled.error.
    if (compiled.bytes.isEmpty()) {
        cliErr() << compiled.error << "\n";
        return 1;
    }
    if (!writeBytes(a.output, compiled.bytes))
        return 1;
    out << "Compiled " << a.output << " (" << compiled.bytes.size() << " bytes)\n";
    return 0;
}

// "read" loads a compiled device file and "import" opens the old file as a document; both then
// save the lines under -o.
int cmdReadOrImport(const Args& a, QTextStream& out, bool device)
{
    if (a.plain.size() != 1 || a.output.isEmpty())
        return usage();
    CEquationDoc doc;
    if (!(device ? doc.readDeviceFile(a.plain.at(0)) : doc.openDocument(a.plain.at(0))))
        return 1;
    if (!doc.saveDocument(a.output))
        return 1;
    out << "Wrote " << a.output << " (" << doc.lineCount() << " lines)\n";
    return 0;
}

// Options are split once for all subcommands, so an option a subcommand does not use, such as
// --json for compile, is accepted and ignored.
int cmdEquation(const QStringList& args, QTextStream& out)
{
    if (args.isEmpty())
        return usage();
    const QString sub = args.first();
    const Args a = split(args.mid(1));
    if (!a.ok)
        return usage();
    if (sub == QLatin1String("new") || sub == QLatin1String("parse") || sub == QLatin1String("dump")
        || sub == QLatin1String("compile") || sub == QLatin1String("read") || sub == QLatin1String("import")) {
        // References are checked and described against the default database.
        CCoreSession session;
        // The session must be running before any subcommand, because line references are checked
        // against the default database.
        if (!session.start())
            return 1;
        if (sub == QLatin1String("new"))
            return cmdNew(a, out);
        if (sub == QLatin1String("parse"))
            return cmdParse(a, out);
        if (sub == QLatin1String("dump"))
            return cmdDump(a, out);
        if (sub == QLatin1String("compile"))
            return cmdCompile(a, out);
        return cmdReadOrImport(a, out, sub == QLatin1String("read"));
    }
    return usage();
}

// Registered at static initialisation like the other CLI commands.
CliRegistrar r1({ QStringLiteral("equation"), QStringLiteral("equation new|parse|dump|compile|read|import ..."),
    QStringLiteral("equation sets: create, parse a line, list, compile, read back, import"), cmdEquation });

} // namespace
