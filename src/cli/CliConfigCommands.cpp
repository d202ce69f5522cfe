// Commands that work on configuration files: new, dump, get, set, print, diff, meta.
#include "cli/CliCommand.h"
#include "core/app/CAppSettings.h"
#include "core/config/CBrivaneDoc.h"
#include "core/config/CFileLock.h"
#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"
#include "core/editing/ParamEditing.h"
#include "core/model/CMetadata.h"
#include "core/model/ControllerLayout.h"
#include "core/session/CCoreSession.h"
#include "core/transfer/CModelPrinter.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

// Separator inside help topic text; the text output of meta shows it as "-", while JSON keeps it
// as read.
const QString kSep = QStringLiteral("%%");

// Starts the core and opens a configuration; a migrated file is opened in its place.
struct Session {
    CCoreSession core;
    bool ok = false;
    // Auto-connect is turned off before the core starts. Callers check ok and return 1 when the
    // start failed.
    Session()
    {
        CBrivaneDoc::setAutoConnectAllowed(false);
        ok = core.start();
    }
};

// Opens path. When that fails but the document names a migrated path, that file is opened in a
// fresh document instead. Returns nullptr when neither opens.
std::unique_ptr<CBrivaneDoc> openDoc(const QString& path)
{
    auto doc = std::make_unique<CBrivaneDoc>();
    if (doc->openDocument(path))
        return doc;
    if (!doc->migratedPath().isEmpty()) {
        auto migrated = std::make_unique<CBrivaneDoc>();
        if (migrated->openDocument(doc->migratedPath()))
            return migrated;
    }
    return nullptr;
}

QString kindName(const CParam& p)
{
    // Choices win over kind, so an integer column with choices reports "choice". Real and Real4
    // both report "real", and any other kind reports "text".
    if (p.hasChoices())
        return QStringLiteral("choice");
    switch (p.kind) {
    case CParam::KindInteger:
        return QStringLiteral("integer");
    case CParam::KindReal:
    case CParam::KindReal4:
        return QStringLiteral("real");
    case CParam::KindIPv4:
        return QStringLiteral("ipv4");
    default:
        return QStringLiteral("text");
    }
}

// The rows a directory stands for: every row of a table shown by rows, else its instance.
QList<int> meaningfulRows(const CDirectory& dir, const CParam& p)
{
    QList<int> rows;
    // Equal row and subdirectory counts mean a table shown by rows. Then every row of p is taken,
    // except that the bay table keeps only the directory's own instance.
    if (dir.rowCount() == dir.subdirCount()) {
        for (int r = 0; r < p.rowCount(); ++r) {
            if (dir.tableName() != ControllerLayout::kBayTable || r == dir.instance())
                rows << r;
        }
    } else if (dir.instance() < p.rowCount()) {
        // Otherwise only the instance row counts, and none when p is shorter; for example instance
        // 3 with a 2-row parameter gives an empty list.
        rows << dir.instance();
    }
    return rows;
}

template <typename F> void forEachParam(const CBrivaneDoc& doc, F f)
{
    // Calls f with directory, subdirectory and parameter for every parameter of each subdirectory
    // that owns its parameters; other subdirectories are skipped.
    for (const auto& dir : doc.directories()) {
        for (const auto& sub : dir->subdirs()) {
            if (!sub->ownsParams())
                continue;
            for (const auto& p : sub->params())
                f(*dir, *sub, *p);
        }
    }
}

// Rows are counted from 1 on the command line, so "0", "-2" and "x" are refused with a message.
// row is overwritten even when parsing fails.
bool parseRow(const QString& text, int& row)
{
    bool ok = false;
    row = text.toInt(&ok);
    if (!ok || row < 1) {
        cliErr() << "brivane-cli: ROW must be a number from 1\n";
        return false;
    }
    return true;
}

// Exit codes: 2 for wrong usage, 1 for a failure, 0 when the file was created. Every --force is
// removed before the file count is checked.
int cmdNew(const QStringList& args, QTextStream& out)
{
    QStringList files = args;
    const bool force = files.removeAll(QStringLiteral("--force")) > 0;
    if (files.size() != 1) {
        cliErr() << "usage: brivane-cli new OUT.tk4 [--force]\n";
        return 2;
    }
    const QString path = files.at(0);
    // Only an explicit --force replaces a file that is already there.
    if (QFileInfo(path).exists() && !force) {
        cliErr() << "brivane-cli: " << path << " already exists; give --force to replace it\n";
        return 1;
    }
    // The core starts only after the arguments passed their checks.
    Session s;
    if (!s.ok)
        return 1;
    CBrivaneDoc doc;
    // A new document from the default configuration, saved straight to path.
    if (!doc.newDocument() || !doc.saveDocument(path))
        return 1;
    out << "Created " << path << "\n";
    return 0;
}

int cmdDump(const QStringList& args, QTextStream& out)
{
    // --json may appear anywhere, and every copy of it is removed before exactly one file is
    // required.
    const bool json = args.contains(QLatin1String("--json"));
    QStringList files = args;
    files.removeAll(QStringLiteral("--json"));
    if (files.size() != 1) {
        cliErr() << "usage: brivane-cli dump FILE.tk4 [--json]\n";
        return 2;
    }
    Session s;
    if (!s.ok)
        return 1;
    auto doc = openDoc(files.at(0));
    if (!doc)
        return 1;

    // The whole tree is first built as JSON, and the text form reads that same tree back, so both
    // outputs carry the same fields.
    QJsonArray dirs;
    for (const auto& dir : doc->directories()) {
        QJsonObject d;
        d[QStringLiteral("number")] = dir->number();
        d[QStringLiteral("table")] = dir->tableName();
        d[QStringLiteral("name")] = dir->name();
        d[QStringLiteral("instance")] = dir->instance();
        d[QStringLiteral("rows")] = dir->rowCount();
        QJsonArray subs;
        for (const auto& sub : dir->subdirs()) {
            QJsonObject so;
            so[QStringLiteral("index")] = sub->index();
            so[QStringLiteral("name")] = sub->name();
            QJsonArray params;
            if (sub->ownsParams()) {
                for (const auto& p : sub->params()) {
                    QJsonObject po;
                    po[QStringLiteral("id")] = int(p->id);
                    po[QStringLiteral("table")] = p->tableName;
                    po[QStringLiteral("column")] = p->columnName;
                    po[QStringLiteral("description")] = p->description;
                    po[QStringLiteral("kind")] = kindName(*p);
                    // Levels are shown counted from 1; the core counts from 0, and set subtracts
                    // the 1 again.
                    po[QStringLiteral("security_level")] = p->securityLevel() + 1;
                    po[QStringLiteral("values")] = QJsonArray::fromStringList(p->values);
                    params.append(po);
                }
            }
            so[QStringLiteral("parameters")] = params;
            subs.append(so);
        }
        d[QStringLiteral("subdirectories")] = subs;
        dirs.append(d);
    }
    if (json) {
        QJsonObject root;
        root[QStringLiteral("file")] = files.at(0);
        root[QStringLiteral("parameter_total")] = doc->parameterTotal();
        root[QStringLiteral("directories")] = dirs;
        out << QJsonDocument(root).toJson(QJsonDocument::Indented);
        return 0;
    }
    // Text taken from the file goes through cliPrintable; the kind comes from kindName's fixed
    // words and is printed as it is.
    for (const auto& dv : std::as_const(dirs)) {
        const QJsonObject d = dv.toObject();
        out << "Directory " << d[QStringLiteral("number")].toInt() << " "
            << cliPrintable(d[QStringLiteral("table")].toString()) << " \""
            << cliPrintable(d[QStringLiteral("name")].toString()) << "\" instance "
            << d[QStringLiteral("instance")].toInt() << " rows " << d[QStringLiteral("rows")].toInt() << "\n";
        for (const auto& sv : d[QStringLiteral("subdirectories")].toArray()) {
            const QJsonObject so = sv.toObject();
            out << "  [" << so[QStringLiteral("index")].toInt() << "] "
                << cliPrintable(so[QStringLiteral("name")].toString()) << "\n";
            for (const auto& pv : so[QStringLiteral("parameters")].toArray()) {
                const QJsonObject po = pv.toObject();
                QStringList values;
                for (const auto& v : po[QStringLiteral("values")].toArray())
                    values << v.toString();
                out << "    " << po[QStringLiteral("id")].toInt() << " "
                    << cliPrintable(po[QStringLiteral("table")].toString()) << "."
                    << cliPrintable(po[QStringLiteral("column")].toString()) << " \""
                    << cliPrintable(po[QStringLiteral("description")].toString()) << "\" "
                    << po[QStringLiteral("kind")].toString() << " level "
                    << po[QStringLiteral("security_level")].toInt() << " = "
                    << cliPrintable(values.join(QStringLiteral(" | "))) << "\n";
            }
        }
    }
    out << "Parameter total: " << doc->parameterTotal() << "\n";
    return 0;
}

int cmdGet(const QStringList& args, QTextStream& out)
{
    // Three or four arguments: file, table, column and an optional ROW.
    if (args.size() < 3 || args.size() > 4) {
        cliErr() << "usage: brivane-cli get FILE.tk4 TABLE COLUMN [ROW]\n";
        return 2;
    }
    int row = 0;
    // ROW is checked before the core is started; row stays 0 when no ROW is given.
    if (args.size() == 4 && !parseRow(args.at(3), row))
        return 2;
    Session s;
    if (!s.ok)
        return 1;
    auto doc = openDoc(args.at(0));
    if (!doc)
        return 1;
    const CParam* p = doc->findParam(args.at(1), args.at(2));
    if (!p) {
        cliErr() << "No parameter " << args.at(1) << "." << args.at(2) << " in " << args.at(0) << "\n";
        return 1;
    }
    // Row 0 means "all rows", since parseRow refuses 0 for a given ROW.
    if (row == 0) {
        // A row the file does not have is left out; the numbers show the gap.
        for (int r = 0; r < p->rowCount(); ++r) {
            if (p->rowInFile(r))
                out << (r + 1) << "\t" << cliPrintable(p->value(r)) << "\n";
        }
        return 0;
    }
    // A row past the end is refused; for example ROW 4 on a 3-row parameter reports "has 3 rows".
    if (row > p->rowCount()) {
        cliErr() << args.at(1) << "." << args.at(2) << " has " << p->rowCount() << " rows\n";
        return 1;
    }
    // rowInFile and value take rows counted from 0, hence row - 1.
    if (!p->rowInFile(row - 1)) {
        cliErr() << args.at(0) << " has no row " << row << " in " << args.at(1) << "\n";
        return 1;
    }
    out << cliPrintable(p->value(row - 1)) << "\n";
    return 0;
}

int cmdSet(const QStringList& args, QTextStream&)
{
    QStringList rest = args;
    int level = -1;
    // --level and the value after it may stand anywhere, and both are removed before the five
    // positional arguments are counted.
    const qsizetype at = rest.indexOf(QStringLiteral("--level"));
    if (at >= 0) {
        bool ok = false;
        // When --level is the last argument, level becomes 0 and ok stays false, so the usage
        // message for levels is printed.
        level = at + 1 < rest.size() ? rest.at(at + 1).toInt(&ok) : 0;
        if (!ok || level < 1 || level > 5) {
            cliErr() << "brivane-cli: --level takes a security level from 1 to 5\n";
            return 2;
        }
        rest.remove(at, 2);
    }
    // The five positional arguments are FILE, TABLE, COLUMN, ROW and VALUE.
    if (rest.size() != 5) {
        cliErr() << "usage: brivane-cli set FILE.tk4 TABLE COLUMN ROW VALUE [--level N]\n";
        return 2;
    }
    int row = 0;
    if (!parseRow(rest.at(3), row))
        return 2;
    const QString path = rest.at(0);
    const QString table = rest.at(1);
    const QString column = rest.at(2);
    const QString value = rest.at(4);
    Session s;
    if (!s.ok)
        return 1;
    // The file is held from the read to the save, so that another writer waits
    // rather than have one of the two changes lost.
    CFileLock lock(path);
    // Waits up to 60000 ms, one minute, for another holder to let go.
    if (!lock.lock(60000)) {
        cliErr() << "brivane-cli: " << lock.errorString() << "\n";
        return 1;
    }
    auto doc = openDoc(path);
    if (!doc)
        return 1;
    // The same table and column can appear in several subdirectories. Every copy is changed so
    // they agree, while the checks below look only at the first.
    QList<CParam*> copies;
    forEachParam(*doc, [&](const CDirectory&, const CSubdirectory&, CParam& p) {
        if (p.tableName == table && p.columnName == column)
            copies << &p;
    });
    const QString what = table + QLatin1Char('.') + column;
    if (copies.isEmpty()) {
        cliErr() << "No parameter " << what << " in " << path << "\n";
        return 1;
    }
    const CParam& first = *copies.first();
    // The checks run in this order: key column, row range, read only, then value validation, and
    // the first failure ends the command with exit 1.
    if (ParamEditing::isKey(first)) { // the editor's own rule
        cliErr() << what << " is a key column and cannot be changed\n";
        return 1;
    }
    if (row > first.rowCount()) {
        cliErr() << what << " has " << first.rowCount() << " rows\n";
        return 1;
    }
    if (first.isReadOnly()) {
        cliErr() << what << " is read only\n";
        return 1;
    }
    // The same check as the edit dialogs, with the same message.
    const QString problem = ParamEditing::validate(first, value);
    if (!problem.isEmpty()) {
        cliErr() << what << " row " << row << ": " << problem << "\n";
        return 1;
    }
    // What the dialogs would store: "15,5" is stored as 15.5.
    const QString stored = ParamEditing::storedValue(first, value);
    for (CParam* p : std::as_const(copies)) {
        // row - 1 because the core counts rows from 0.
        p->setValue(stored, row - 1);
        if (level > 0)
            p->setSecurityLevel(level - 1);
    }
    doc->setModifiedFlag(true);
    // The document's own path is used, which can differ from the path given when openDoc fell back
    // to the migrated file.
    const QString target = doc->pathName();
    if (!doc->saveDocument(target))
        return 1;

    // Success means the value is in the file: read it back.
    auto check = std::make_unique<CBrivaneDoc>();
    // A separate document reads the saved file back, so the check sees what is on disk and not
    // what is in memory.
    if (!check->openDocument(target))
        return 1;
    const CParam* saved = check->findParam(table, column);
    // Only the copy findParam returns is checked, compared as text first.
    bool valueKept = saved && saved->value(row - 1) == stored;
    // Only KindReal gets the numeric comparison; both texts must parse, and the doubles must be
    // equal.
    if (saved && !valueKept && saved->kind == CParam::KindReal) {
        // A real column may give back 1011.5 for the 1011.5000 written.
        bool a = false;
        bool b = false;
        const double back = saved->value(row - 1).toDouble(&a);
        const double asked = stored.toDouble(&b);
        valueKept = a && b && back == asked;
    }
    // The level is checked only when --level was given.
    const bool levelKept = level < 0 || (saved && saved->securityLevel() == level - 1);
    if (!valueKept || !levelKept) {
        cliErr() << what << " row " << row << " was not saved in " << target << "\n";
        return 1;
    }
    return 0;
}

int cmdPrint(const QStringList& args, QTextStream& out)
{
    if (args.size() != 1) {
        cliErr() << "usage: brivane-cli print FILE.tk4\n";
        return 2;
    }
    Session s;
    if (!s.ok)
        return 1;
    auto doc = openDoc(args.at(0));
    if (!doc)
        return 1;
    // Printer options come from the settings, so the listing follows the same print options the
    // program uses.
    CModelPrinter printer(doc.get(), CModelPrinter::Options::fromSettings());
    printer.printDocument();
    out << printer.text(doc->title());
    return 0;
}

int cmdDiff(const QStringList& args, QTextStream& out)
{
    // Exit codes: 0 when there are no differences, 1 when there are some or the core fails, 2 for
    // wrong usage or a file that does not open.
    if (args.size() != 2) {
        cliErr() << "usage: brivane-cli diff A.tk4 B.tk4\n";
        return 2;
    }
    Session session;
    if (!session.ok)
        return 1;
    auto a = openDoc(args.at(0));
    if (!a)
        return 2;
    auto b = openDoc(args.at(1));
    if (!b)
        return 2;

    struct Entry {
        const CDirectory* dir;
        const CSubdirectory* sub;
        const CParam* p;
    };
    QHash<QString, Entry> right;
    // Parameters are matched by directory table, instance, subdirectory index, and parameter table
    // and column, not by directory number; for example instance 2, subdirectory 1 gives a key like
    // "T/2/1/P/C".
    auto key = [](const CDirectory& d, const CSubdirectory& s, const CParam& p) {
        return QStringLiteral("%1/%2/%3/%4/%5")
            .arg(d.tableName())
            .arg(d.instance())
            .arg(s.index())
            .arg(p.tableName, p.columnName);
    };
    // B is indexed first. Every entry matched from A is removed, so the entries left over exist
    // only in B.
    forEachParam(*b, [&](const CDirectory& d, const CSubdirectory& s, const CParam& p) {
        right.insert(key(d, s, p), Entry { &d, &s, &p });
    });

    int differences = 0;
    QSet<int> levelsReported;
    forEachParam(*a, [&](const CDirectory& d, const CSubdirectory& s, const CParam& p) {
        const QString k = key(d, s, p);
        const auto it = right.constFind(k);
        const QString where = QStringLiteral("%1 / %2 / %3 (%4.%5)")
                                  .arg(d.displayName(-1), s.name(), p.description, p.tableName, p.columnName);
        if (it == right.constEnd()) {
            out << where << ": only in " << args.at(0) << "\n";
            ++differences;
            return;
        }
        const CParam& q = *it->p;
        // Only the rows meaningfulRows gives for A's directory are compared, and they are read
        // from both files at the same row index.
        for (int r : meaningfulRows(d, p)) {
            if (p.value(r) != q.value(r)) {
                out << cliPrintable(where) << " row " << (r + 1) << ": \"" << cliPrintable(p.value(r)) << "\" -> \""
                    << cliPrintable(q.value(r)) << "\"\n";
                ++differences;
            }
        }
        // A parameter found under several subdirectories has its level difference reported once,
        // keyed by its id.
        if (p.securityLevel() != q.securityLevel() && !levelsReported.contains(p.id)) {
            levelsReported.insert(p.id);
            out << where << " security level: " << (p.securityLevel() + 1) << " -> " << (q.securityLevel() + 1) << "\n";
            ++differences;
        }
        right.remove(k);
    });
    // Entries left in right had no partner in A.
    for (const Entry& e : std::as_const(right)) {
        out << QStringLiteral("%1 / %2 / %3 (%4.%5)")
                   .arg(e.dir->displayName(-1), e.sub->name(), e.p->description, e.p->tableName, e.p->columnName)
            << ": only in " << args.at(1) << "\n";
        ++differences;
    }
    if (differences == 0)
        out << "No differences.\n";
    return differences == 0 ? 0 : 1;
}

// Returns the first column of the first row, 0 when there is no row, and -1 when the statement
// cannot be prepared; other exceptions propagate.
int countOf(CDbSQLite& db, const QString& sql)
{
    try {
        auto stmt = db.newStatement(sql);
        return stmt->nextRow() ? stmt->columnInt(0) : 0;
    } catch (const CSqlPrepareError&) {
        return -1;
    }
}

// Takes no file. It reports the default configuration's database and the loaded metadata, and
// every argument other than --json is ignored.
int cmdMeta(const QStringList& args, QTextStream& out)
{
    const bool json = args.contains(QLatin1String("--json"));
    Session s;
    if (!s.ok)
        return 1;
    const CMetadata& meta = CMetadata::instance();
    // The counts come from the core's default database, which the session opened.
    CDbSQLite& db = *s.core.defaultDb();

    QJsonObject counts;
    counts[QStringLiteral("tables")] = countOf(db, QStringLiteral("SELECT COUNT(*) FROM core_tables"));
    counts[QStringLiteral("parameter_tables")]
        = countOf(db, QStringLiteral("SELECT COUNT(*) FROM core_tables WHERE table_type='parameters'"));
    counts[QStringLiteral("editable_parameters")]
        = countOf(db, QStringLiteral("SELECT COUNT(*) FROM var_columns WHERE editor_mask != 0"));
    // loaded_parameters counts what the metadata holds, next to editable_parameters counted in the
    // database.
    counts[QStringLiteral("loaded_parameters")] = meta.editableParameterCount();
    counts[QStringLiteral("enumeration_groups")]
        = countOf(db, QStringLiteral("SELECT COUNT(DISTINCT enum_group) FROM var_enumerations"));
    counts[QStringLiteral("screens")] = countOf(db, QStringLiteral("SELECT COUNT(*) FROM var_screens"));
    counts[QStringLiteral("literals")] = countOf(db, QStringLiteral("SELECT COUNT(*) FROM core_literals"));
    counts[QStringLiteral("help_topics")] = int(meta.helpTopics().size());

    QList<QPair<int, QString>> tables;
    for (auto it = meta.tableNumbers().constBegin(); it != meta.tableNumbers().constEnd(); ++it)
        tables << qMakePair(it.value(), it.key());
    // Pairs are sorted by table number, then by name.
    std::sort(tables.begin(), tables.end());

    QJsonArray tableArray;
    for (const auto& [number, name] : std::as_const(tables)) {
        QJsonObject t;
        t[QStringLiteral("number")] = number;
        t[QStringLiteral("name")] = name;
        if (const tarn4_table_info* info = meta.tableInfo(name)) {
            t[QStringLiteral("row_literal")] = info->rowLiteral;
            t[QStringLiteral("offset_columns")] = QJsonArray::fromStringList(info->offsetColumns);
        }
        QJsonArray params;
        // Help topic keys are table number times 256 plus a position, read from position 0 up to
        // the first missing one; for example table 3, position 2 gives key 770.
        for (int pos = 0; pos < 256; ++pos) {
            const int key = number * 256 + pos;
            if (!meta.hasHelpTopic(key))
                break;
            QJsonObject p;
            p[QStringLiteral("key")] = key;
            p[QStringLiteral("topic")] = meta.helpTopic(key);
            params.append(p);
        }
        t[QStringLiteral("parameters")] = params;
        tableArray.append(t);
    }
    if (json) {
        QJsonObject root;
        root[QStringLiteral("counts")] = counts;
        root[QStringLiteral("tables")] = tableArray;
        out << QJsonDocument(root).toJson(QJsonDocument::Indented);
        return 0;
    }
    for (const auto& tv : std::as_const(tableArray)) {
        const QJsonObject t = tv.toObject();
        out << QString::number(t[QStringLiteral("number")].toInt()).rightJustified(4) << "  "
            << t[QStringLiteral("name")].toString();
        // row_literal and offsets exist only for tables that tableInfo knows.
        if (t.contains(QStringLiteral("row_literal")))
            out << "  \"" << t[QStringLiteral("row_literal")].toString() << "\"";
        const QJsonArray offsets = t[QStringLiteral("offset_columns")].toArray();
        if (!offsets.isEmpty()) {
            QStringList o;
            for (const auto& v : offsets)
                o << v.toString();
            out << "  offsets: " << o.join(QStringLiteral(", "));
        }
        out << "\n";
        for (const auto& pv : t[QStringLiteral("parameters")].toArray()) {
            const QJsonObject p = pv.toObject();
            out << "        " << QString::number(p[QStringLiteral("key")].toInt()).rightJustified(6) << "  "
                << p[QStringLiteral("topic")].toString().replace(kSep, QStringLiteral("-")) << "\n";
        }
    }
    out << "\n";
    // Counts are printed in QJsonObject key order, which is alphabetical rather than the order
    // they were set in.
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        out << it.key() << ": " << it.value().toInt() << "\n";
    return 0;
}

// Each registrar appends its command during static initialisation, in the order written in this
// file.
CliRegistrar r1({ QStringLiteral("new"), QStringLiteral("new OUT.tk4 [--force]"),
    QStringLiteral("create a configuration from the default one"), cmdNew });
CliRegistrar r2({ QStringLiteral("dump"), QStringLiteral("dump FILE.tk4 [--json]"),
    QStringLiteral("list directories, parameters and values"), cmdDump });
CliRegistrar r3({ QStringLiteral("get"), QStringLiteral("get FILE.tk4 TABLE COLUMN [ROW]"),
    QStringLiteral("print a parameter's value (rows count from 1)"), cmdGet });
CliRegistrar r4({ QStringLiteral("set"), QStringLiteral("set FILE.tk4 TABLE COLUMN ROW VALUE [--level N]"),
    QStringLiteral("change a value (and security level) and save"), cmdSet });
CliRegistrar r5({ QStringLiteral("print"), QStringLiteral("print FILE.tk4"),
    QStringLiteral("the printed parameter list of a configuration"), cmdPrint });
CliRegistrar r6({ QStringLiteral("diff"), QStringLiteral("diff A.tk4 B.tk4"),
    QStringLiteral("list values and levels that differ (exit 1 if any)"), cmdDiff });
CliRegistrar r7({ QStringLiteral("meta"), QStringLiteral("meta [--json]"),
    QStringLiteral("the metadata of the default configuration"), cmdMeta });

} // namespace
