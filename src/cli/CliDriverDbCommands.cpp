// ddb: driver card databases (new, dump, import, add) and 26-bit card data (hid).
#include "cli/CliCommand.h"
#include "core/app/CDataFolder.h"
#include "core/app/CUserInterface.h"
#include "core/driverdb/CDriverDatabase.h"
#include "core/driverdb/DriverRecordCheck.h"
#include "core/driverdb/HidCardData.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace {

// Usage text for every ddb subcommand; usage() sends it to standard error on bad arguments, while
// "ddb --help" prints it to standard output.
const QString kUsage
    = QStringLiteral("usage: brivane-cli ddb new -o OUT.tk4ddb [--force]\n"
                     "       brivane-cli ddb dump FILE [--json|--csv]\n"
                     "       brivane-cli ddb import FILE.3DB -o OUT.tk4ddb [--force]\n"
                     "       brivane-cli ddb add FILE --raw HEX --pin N [--field1 T --field2 T --field3 T]\n"
                     "       brivane-cli ddb hid --facility F --card N\n"
                     "       brivane-cli ddb hid --raw HEX\n");

// kColumns and kTitles are indexed by the field number given to CDriverCard::field, so their order
// must follow that field order. Both must hold at least CDriverCard::FieldCount entries. kColumns
// names the JSON keys and the CSV header, and kTitles heads the plain table.
const char* const kColumns[] = { "id_number", "hid_num", "pin", "field_1", "field_2", "field_3" };
const char* const kTitles[] = { "ID Number", "HID #", "PIN", "Field #1", "Field #2", "Field #3" };

// Exit status 2 marks a malformed command line, as opposed to fail()'s 1 for an operation that
// failed.
int usage()
{
    cliErr() << kUsage;
    return 2;
}

// Prints the reason after the program name on standard error and gives exit status 1.
int fail(const QString& text)
{
    cliErr() << "brivane-cli: " << text << "\n";
    return 1;
}

// Options with a value, flags, and the words left over, in order.
struct Args {
    // Keyed by option name, such as "-o", with the word that followed it.
    QMap<QString, QString> values;
    // A flag given twice is listed twice, so "--json --json" counts as two flags and cmdDump
    // rejects it.
    QStringList flags;
    QStringList words;
    // Set to false on an unknown "--" option, a valued option given twice, or a valued option with
    // nothing after it.
    bool ok = true;
};

// Each argument is matched first against withValue, then against flags. Any other word starting
// with "--" fails, and any remaining word, even "-x", is kept as a plain word. The word after a
// valued option is taken as its value even when it begins with "--".
Args parse(const QStringList& args, const QStringList& withValue, const QStringList& flags)
{
    Args a;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (withValue.contains(arg)) {
            if (i + 1 >= args.size() || a.values.contains(arg)) {
                a.ok = false;
                return a;
            }
            a.values.insert(arg, args.at(++i));
        } else if (flags.contains(arg)) {
            a.flags << arg;
        } else if (arg.startsWith(QLatin1String("--"))) {
            a.ok = false;
            return a;
        } else {
            a.words << arg;
        }
    }
    return a;
}

// The default driver database in the current data folder; new and import build on it, and every
// save is given it as its second argument.
QString defaultFile() { return CDataFolder::pathOf(CDataFolder::defaultDriverDbName()); }

// Refuses to overwrite an existing file unless --force was given, and says why on standard error.
bool mayWrite(const QString& path, bool force)
{
    if (QFileInfo::exists(path) && !force) {
        cliErr() << "brivane-cli: " << path << " already exists; give --force to replace it\n";
        return false;
    }
    return true;
}

// Quotes only fields that hold a comma, quote, CR or LF, doubling inner quotes. For example, a"b,c
// becomes "a""b,c", while abc is left as it is.
QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Loads the default database and saves it under the -o name, so a new file starts with that
// content. The overwrite check runs before cliUseDataFolder, so an existing target is reported
// first.
int cmdNew(const QStringList& args, QTextStream&)
{
    const Args a = parse(args, { QStringLiteral("-o") }, { QStringLiteral("--force") });
    if (!a.ok || !a.words.isEmpty() || !a.values.contains(QStringLiteral("-o")))
        return usage();
    const QString out = a.values.value(QStringLiteral("-o"));
    if (!mayWrite(out, a.flags.contains(QStringLiteral("--force"))) || !cliUseDataFolder())
        return 1;
    CDriverDatabase db;
    if (!db.load(defaultFile()) || !db.save(out, defaultFile()))
        return fail(db.errorString());
    return 0;
}

// Reads either a .3db text file or a saved database, then prints its cards as JSON, as CSV, or as
// an aligned table when no flag is given.
int cmdDump(const QStringList& args, QTextStream& out)
{
    const Args a = parse(args, {}, { QStringLiteral("--json"), QStringLiteral("--csv") });
    if (!a.ok || a.words.size() != 1 || a.flags.size() > 1)
        return usage();
    CDriverDatabase db;
    const QString file = a.words.first();
    // The previous generation's text shows as the editor would import it.
    if (file.endsWith(QLatin1String(".3db"), Qt::CaseInsensitive)) {
        if (!db.import3db(file))
            return fail(db.errorString());
        // Refused lines go to standard error so that standard output holds only the dump.
        for (const CDriverDatabase::Refused& r : db.refused())
            cliErr() << file << ": line " << r.line << ": " << r.reason << "\n";
    } else if (!db.load(file)) {
        return fail(db.errorString());
    }
    const QList<CDriverCard>& cards = db.cards();
    if (a.flags.contains(QStringLiteral("--json"))) {
        QJsonArray list;
        for (const CDriverCard& c : cards) {
            QJsonObject o;
            for (int f = 0; f < CDriverCard::FieldCount; ++f)
                o.insert(QLatin1String(kColumns[f]), c.field(f));
            list.append(o);
        }
        // An indented JSON array with one object per card, keyed by kColumns.
        out << QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented));
        return 0;
    }
    if (a.flags.contains(QStringLiteral("--csv"))) {
        QStringList header;
        for (const char* c : kColumns)
            header << QLatin1String(c);
        out << header.join(QLatin1Char(',')) << "\n";
        // Fields are quoted before joining, so embedded commas cannot shift the columns.
        for (const CDriverCard& c : cards) {
            QStringList fields;
            for (int f = 0; f < CDriverCard::FieldCount; ++f)
                fields << csvField(c.field(f));
            // Control bytes inside a field are shown escaped on a terminal, kept in a file.
            out << cliPrintable(fields.join(QLatin1Char(','))) << "\n";
        }
        return 0;
    }
    // Columns as wide as their widest text, the last one left ragged.
    int widths[CDriverCard::FieldCount];
    for (int f = 0; f < CDriverCard::FieldCount; ++f) {
        // Each width starts at its title's length and grows to the longest printable cell. For
        // example, "PIN" gives 3 and a pin "12345" widens it to 5. Widths use cliPrintable text,
        // so escaped control bytes are counted as shown.
        widths[f] = int(qstrlen(kTitles[f]));
        for (const CDriverCard& c : cards)
            widths[f] = qMax(widths[f], int(cliPrintable(c.field(f)).size()));
    }
    auto line = [&](const QStringList& cells) {
        QString text;
        for (int f = 0; f < cells.size(); ++f)
            text += f + 1 < cells.size() ? cells.at(f).leftJustified(widths[f] + 2) : cells.at(f);
        out << text << "\n";
    };
    QStringList titles;
    for (const char* t : kTitles)
        titles << QLatin1String(t);
    line(titles);
    for (const CDriverCard& c : cards) {
        QStringList cells;
        for (int f = 0; f < CDriverCard::FieldCount; ++f)
            cells << cliPrintable(c.field(f));
        line(cells);
    }
    return 0;
}

// Starts from the default database, appends the cards imported from the .3db file, and saves the
// result under -o. The count printed is the rise in card count. For example, 3 default cards and
// 40 imported give "imported 40 cards". Here refused lines are printed on standard output.
int cmdImport(const QStringList& args, QTextStream& out)
{
    const Args a = parse(args, { QStringLiteral("-o") }, { QStringLiteral("--force") });
    if (!a.ok || a.words.size() != 1 || !a.values.contains(QStringLiteral("-o")))
        return usage();
    const QString target = a.values.value(QStringLiteral("-o"));
    if (!mayWrite(target, a.flags.contains(QStringLiteral("--force"))) || !cliUseDataFolder())
        return 1;
    CDriverDatabase db;
    if (!db.load(defaultFile()))
        return fail(db.errorString());
    const int before = db.count();
    if (!db.import3db(a.words.first()))
        return fail(db.errorString());
    for (const CDriverDatabase::Refused& r : db.refused())
        out << "line " << r.line << ": " << cliPrintable(r.reason) << "\n";
    // The editor shows every card's number from its raw data and saves it so.
    db.recomputeCardNumbers();
    if (!db.save(target, defaultFile()))
        return fail(db.errorString());
    out << "imported " << db.count() - before << " cards, refused " << db.refused().size() << " lines\n";
    return 0;
}

// Appends one card to an existing database file and saves it in place. --raw and --pin are
// required, and the three text fields default to empty.
int cmdAdd(const QStringList& args, QTextStream&)
{
    const QStringList options = { QStringLiteral("--raw"), QStringLiteral("--pin"), QStringLiteral("--field1"),
        QStringLiteral("--field2"), QStringLiteral("--field3") };
    const Args a = parse(args, options, {});
    if (!a.ok || a.words.size() != 1 || !a.values.contains(QStringLiteral("--raw"))
        || !a.values.contains(QStringLiteral("--pin")))
        return usage();
    const QString path = a.words.first();
    if (!cliUseDataFolder())
        return 1;
    CDriverDatabase db;
    if (!db.load(path))
        return fail(db.errorString());
    const QString raw = a.values.value(QStringLiteral("--raw"));
    const QString pin = a.values.value(QStringLiteral("--pin"));
    CDriverCard card;
    card.field1 = a.values.value(QStringLiteral("--field1"));
    card.field2 = a.values.value(QStringLiteral("--field2"));
    card.field3 = a.values.value(QStringLiteral("--field3"));
    // All values are checked before the size limit, so a bad card is reported even when the
    // database is full.
    const DriverRecordCheck::Result check = DriverRecordCheck::check(raw, pin, card.field1, card.field2, card.field3);
    if (!check.ok())
        return fail(check.message);
    if (db.count() >= CDriverDatabase::kMaxCards)
        return fail(QStringLiteral("Cannot add a new card. The maximum number of cards has been reached."));
    // The card's HID number is derived from the raw data, not given on the command line.
    card.idNumber = raw;
    card.pin = DriverRecordCheck::storedPin(pin);
    card.hidNum = HidCardData::cardNumberText(raw);
    db.cards() << card;
    if (!db.save(path, defaultFile()))
        return fail(db.errorString());
    return 0;
}

// True only for an integer within 0..high inclusive. *value is written even when the text is
// rejected.
bool number(const QString& text, int high, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= 0 && *value <= high;
}

// Has two exclusive modes. --raw decodes hex card data, while --facility with --card encodes a
// facility code and card number into hex.
int cmdHid(const QStringList& args, QTextStream& out)
{
    const Args a = parse(args, { QStringLiteral("--facility"), QStringLiteral("--card"), QStringLiteral("--raw") }, {});
    if (!a.ok || !a.words.isEmpty())
        return usage();
    if (a.values.contains(QStringLiteral("--raw"))) {
        // --raw must be the only option given.
        if (a.values.size() != 1)
            return usage();
        const QString raw = a.values.value(QStringLiteral("--raw"));
        if (raw.isEmpty() || !HidCardData::isHex(raw))
            return fail(QStringLiteral("Card data must be a valid hexadecimal string (characters 0-9, a-f only)"));
        const HidCardData::Decoded d = HidCardData::decode(raw);
        // The extended code is the first three hex digits read as one number, printed next to the
        // decoded facility and card number.
        out << "extended code: " << raw.left(3).toUInt(nullptr, 16) << "\n"
            << "facility: " << d.facility << "\n"
            << "card number: " << d.cardNumber << "\n";
        return 0;
    }
    // Encoding needs exactly --facility and --card and no other option.
    if (a.values.size() != 2 || !a.values.contains(QStringLiteral("--facility"))
        || !a.values.contains(QStringLiteral("--card")))
        return usage();
    int facility = 0;
    int card = 0;
    if (!number(a.values.value(QStringLiteral("--facility")), HidCardData::kMaxFacility, &facility))
        return fail(QStringLiteral("the facility code must be a number from 0 to %1").arg(HidCardData::kMaxFacility));
    if (!number(a.values.value(QStringLiteral("--card")), HidCardData::kMaxCardNumber, &card))
        return fail(QStringLiteral("the card number must be a number from 0 to %1").arg(HidCardData::kMaxCardNumber));
    out << HidCardData::encode(facility, card) << "\n";
    return 0;
}

// --help is recognised only as the first argument; anything else is dispatched on the subcommand
// word, with the remaining arguments passed on.
int cmdDdb(const QStringList& args, QTextStream& out)
{
    if (args.isEmpty())
        return usage();
    if (args.first() == QLatin1String("--help")) {
        out << kUsage;
        return 0;
    }
    const QString sub = args.first();
    const QStringList rest = args.mid(1);
    if (sub == QLatin1String("new"))
        return cmdNew(rest, out);
    if (sub == QLatin1String("dump"))
        return cmdDump(rest, out);
    if (sub == QLatin1String("import"))
        return cmdImport(rest, out);
    if (sub == QLatin1String("add"))
        return cmdAdd(rest, out);
    if (sub == QLatin1String("hid"))
        return cmdHid(rest, out);
    return usage();
}

// A namespace-scope object, so it is built before main runs; it carries the command word,
// synopsis, description and handler.
const CliRegistrar reg({ QStringLiteral("ddb"), QStringLiteral("ddb new|dump|import|add|hid ..."),
    QStringLiteral("driver card databases and 26-bit card data (ddb --help)"), cmdDdb });

} // namespace
