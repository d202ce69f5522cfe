// brivane-mkhelp DEFAULT.dat OUTDIR
// Writes one help page per editable parameter of the default configuration
// database, named "<table>-<column>.htm" like the program's help topics, and an
// index page. A database without the metadata tables gives only the index, so a
// partial default database never breaks the build.
#include <QDir>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <tuple>

namespace {

// One parameter's facts, filled in three steps: table, column and type from the column query, the
// rest from the detail query, then the choices; fields the detail query never reaches keep these
// zero or empty defaults.
struct Column {
    QString table;
    QString column;
    QString tableTitle;
    QString name;
    QString help;
    QString dataType;
    QString comment;
    // Zero means the parameter has no choice list; only a positive group is looked up in the
    // choices query.
    int enumGroup = 0;
    int digits = 0;
    int radix = 0;
    // For INTEGER and FLOAT these bound the value; for other types a positive maximum is read as a
    // character limit by rangeText().
    double minimum = 0;
    double maximum = 0;
    int security = 0;
    // Shown on the page only when it is above zero.
    int code = 0;
    QString screen; // the screen that shows it, as the program names it
    int screenId = 0;
    int screenNumber = 0;
    QList<std::pair<QString, QString>> choices; // text, stored value
};

// Reads a column as UTF-16; the byte count halved gives the code units, so 10 bytes give 5. A NULL
// column gives a null QString, which the callers treat as empty.
QString text(sqlite3_stmt* st, int i)
{
    const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(st, i));
    if (!p)
        return QString();
    return QString::fromUtf16(p, sqlite3_column_bytes16(st, i) / 2);
}

// Owns one prepared statement. A failed prepare leaves the handle null, so ok() and next() return
// false; finalizing a null handle does nothing.
class Query {
public:
    Query(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr) != SQLITE_OK)
            m_st = nullptr;
    }
    ~Query() { sqlite3_finalize(m_st); }
    bool ok() const { return m_st != nullptr; }
    bool next() { return m_st && sqlite3_step(m_st) == SQLITE_ROW; }
    void bind(int i, int v)
    {
        // A statement that has already been stepped must be reset before it is bound and run
        // again, so the same statement serves every column or group.
        sqlite3_reset(m_st);
        sqlite3_bind_int(m_st, i, v);
    }
    sqlite3_stmt* st() const { return m_st; }

private:
    sqlite3_stmt* m_st = nullptr;
};

QString esc(const QString& s) { return s.toHtmlEscaped(); }

// Numbers as the parameter shows them: the decimals its significant digits leave.
QString number(double v, const Column& c)
{
    if (c.dataType == QLatin1String("FLOAT")) {
        // Example: 4 significant digits with the radix at 1 give 4 - 1 - 1 = 2 decimals, so 12.5
        // shows as "12.50"; a negative result is clamped to whole numbers.
        int decimals = c.digits - c.radix - 1;
        if (decimals < 0)
            decimals = 0;
        return QString::number(v, 'f', decimals);
    }
    // Other types round to the nearest whole number, half away from zero, so 2.5 shows as 3.
    return QString::number(qint64(std::llround(v)));
}

// Choices take precedence over the type, so an enumerated INTEGER shows no numeric range.
QString rangeText(const Column& c)
{
    if (!c.choices.isEmpty())
        return QStringLiteral("One of the choices below.");
    if (c.dataType == QLatin1String("IPv4"))
        return QStringLiteral("An IPv4 address (a.b.c.d).");
    if (c.dataType == QLatin1String("INTEGER") || c.dataType == QLatin1String("FLOAT"))
        return QStringLiteral("%1 to %2").arg(number(c.minimum, c), number(c.maximum, c));
    if (c.maximum > 0)
        return QStringLiteral("Text of up to %1 characters.").arg(qint64(c.maximum));
    return QStringLiteral("Text.");
}

// Any level outside 1 to 5, including 0, counts as none.
QString securityText(int level)
{
    if (level >= 1 && level <= 5)
        return QStringLiteral("Level %1 or above is needed to change this value on the controller.").arg(level);
    return QStringLiteral("No security level.");
}

const char* kStyle = "body{font-family:sans-serif;margin:1.5em 2em;color:#1b2330;max-width:48em}"
                     "h1{font-size:1.4em;border-bottom:2px solid #2f6fc6;padding-bottom:.2em}"
                     "table{border-collapse:collapse}td,th{border:1px solid #c8d1de;padding:.25em "
                     ".6em;text-align:left;vertical-align:top}"
                     "th{background:#e7eef8}.key{color:#5b6b80;font-size:.9em}";

QString page(const Column& c)
{
    QString html;
    html += QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title><style>%2</style></head><body>\n")
                .arg(esc(c.name), QLatin1String(kStyle));
    html += QStringLiteral("<h1>%1</h1>\n").arg(esc(c.name));
    html += QStringLiteral("<p class=\"key\">%1 &mdash; %2.%3")
                .arg(esc(c.tableTitle.isEmpty() ? c.table : c.tableTitle), esc(c.table), esc(c.column));
    if (c.code > 0)
        html += QStringLiteral(", program code %1").arg(c.code);
    html += QStringLiteral("</p>\n");
    // The help text is escaped before newlines become <br>, so the inserted tags are not escaped
    // themselves.
    html += QStringLiteral("<p>%1</p>\n")
                .arg(c.help.isEmpty() ? QStringLiteral("No description is available for this parameter.")
                                      : esc(c.help).replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    // A literal "(null)" comment is treated the same as no comment.
    if (!c.comment.isEmpty() && c.comment != QLatin1String("(null)"))
        html += QStringLiteral("<p><em>%1</em></p>\n").arg(esc(c.comment));
    html += QStringLiteral(
        "<table>\n<tr><th>Range</th><td>%1</td></tr>\n<tr><th>Security</th><td>%2</td></tr>\n</table>\n")
                .arg(esc(rangeText(c)), esc(securityText(c.security)));
    if (!c.choices.isEmpty()) {
        html += QStringLiteral("<h2>Choices</h2>\n<table>\n<tr><th>Value</th><th>Meaning</th></tr>\n");
        // Choices are stored as (text, value) but shown value first.
        for (const auto& [label, value] : c.choices)
            html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n").arg(esc(value), esc(label));
        html += QStringLiteral("</table>\n");
    }
    html += QStringLiteral("<p><a href=\"index.htm\">All parameters</a></p>\n</body></html>\n");
    return html;
}

// QSaveFile writes to a temporary file and replaces the target only in commit(), which returns
// false if any write failed, so a page is never left half written.
bool writeFile(const QString& path, const QString& content)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(content.toUtf8());
    return f.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 marks a usage error; every other failure returns 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: brivane-mkhelp DEFAULT.dat OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "brivane-mkhelp: cannot create %s\n", argv[2]);
        return 1;
    }
    // Pages of parameters that no longer exist must not linger.
    QDir outDir(out);
    // This runs before the database is opened, so every .htm in the directory, index.htm included,
    // is gone whatever happens next.
    for (const QString& old : outDir.entryList({ QStringLiteral("*.htm") }, QDir::Files))
        outDir.remove(old);

    sqlite3* db = nullptr;
    // The handle must be closed even when opening fails, since it may still have been allocated.
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "brivane-mkhelp: cannot open %s\n", argv[1]);
        sqlite3_close_v2(db);
        return 1;
    }

    // The editable columns, in the order and with the names the program's help topics use.
    QList<Column> columns;
    // Runs in step with columns: the id at each index belongs to the Column at the same index.
    QList<int> columnIds;
    {
        // Skips each table's own "<table>_id" key, the core_ and var_ tables, and columns whose
        // editor_mask is 0. A column with no var_columns row yields NULL in that test and is
        // skipped as well. If the tables are missing, the prepare fails and no columns are listed.
        Query q(db,
            "SELECT core_columns.core_columns_id, core_tables.table_name, core_columns.column_name, "
            "core_columns.data_type "
            "FROM core_columns LEFT JOIN core_tables ON core_columns.table_id = core_tables.core_tables_id "
            "LEFT JOIN var_columns ON core_columns.core_columns_id = var_columns.column_id "
            "WHERE core_columns.column_name NOT LIKE table_name || '_id' AND core_tables.table_name NOT LIKE 'core_%' "
            "AND core_tables.table_name NOT LIKE 'var_%' AND NOT var_columns.editor_mask = 0 "
            "ORDER BY core_tables.core_tables_id ASC, core_columns.core_columns_id ASC");
        while (q.next()) {
            Column c;
            c.table = text(q.st(), 1);
            c.column = text(q.st(), 2);
            c.dataType = text(q.st(), 3);
            // Hashed access codes are never shown as parameters.
            if (c.dataType == QLatin1String("SHA256") && c.column.contains(QLatin1String("passcode")))
                continue;
            columns << c;
            columnIds << sqlite3_column_int(q.st(), 0);
        }
    }

    // Fetches one column's description, help, limits, table title and screen. If this prepare
    // fails, pages are still written with the column name as the title.
    Query detail(db,
        "SELECT d.english, h.english, v.enumeration_group_id, v.significant_digits, v.radix_location, v.min_value, "
        "v.max_value, v.var_security, v.code, v.comment, "
        "(SELECT l.english FROM table_lits t JOIN core_literals l ON l.core_literals_id = t.literal_id WHERE "
        "t.table_id = v.table_id), "
        "v.screen_id, (SELECT s.var_num FROM var_screens s WHERE s.var_screens_id = v.screen_id), "
        "(SELECT l.english FROM var_screens s JOIN core_literals l ON l.core_literals_id = s.screen_lit_id WHERE "
        "s.var_screens_id = v.screen_id) "
        "FROM var_columns v LEFT JOIN core_literals d ON d.core_literals_id = v.description_literal_id "
        "LEFT JOIN core_literals h ON h.core_literals_id = v.help_literal_id WHERE v.column_id = ?1");
    // rowid order keeps the choices in the order they were stored.
    Query choices(db,
        "SELECT l.english, e.enum_value FROM var_enumerations e JOIN core_literals l ON l.core_literals_id = "
        "e.enum_literal_id "
        "WHERE e.enum_group = ?1 ORDER BY e.rowid");
    // The index groups the pages by the screens that show them, in screen order; a
    // parameter on no screen goes under its table's title.
    struct Group {
        QString heading;
        QList<std::pair<QString, QString>> pages; // page name, title
    };
    // std::map orders the keys, so every screen group (leading 0) precedes every table group
    // (leading 1); screens sort by number, then id, and table groups sort by heading. For example,
    // (0, 3, "12") comes before (1, 0, "Alarms").
    std::map<std::tuple<int, int, QString>, Group> index;
    int written = 0;
    for (int i = 0; i < columns.size(); ++i) {
        Column& c = columns[i];
        if (detail.ok()) {
            detail.bind(1, columnIds.at(i));
            // A column with no var_columns row keeps the defaults set in Column.
            if (detail.next()) {
                c.name = text(detail.st(), 0);
                c.help = text(detail.st(), 1);
                c.enumGroup = sqlite3_column_int(detail.st(), 2);
                c.digits = sqlite3_column_int(detail.st(), 3);
                c.radix = sqlite3_column_int(detail.st(), 4);
                c.minimum = sqlite3_column_double(detail.st(), 5);
                c.maximum = sqlite3_column_double(detail.st(), 6);
                c.security = sqlite3_column_int(detail.st(), 7);
                c.code = sqlite3_column_int(detail.st(), 8);
                c.comment = text(detail.st(), 9);
                c.tableTitle = text(detail.st(), 10);
                c.screenId = sqlite3_column_int(detail.st(), 11);
                c.screenNumber = sqlite3_column_int(detail.st(), 12);
                c.screen = text(detail.st(), 13);
            }
        }
        // An empty or "-" description falls back to the raw column name.
        if (c.name.isEmpty() || c.name == QLatin1String("-"))
            c.name = c.column;
        if (c.enumGroup > 0 && choices.ok()) {
            choices.bind(1, c.enumGroup);
            while (choices.next())
                c.choices << std::make_pair(text(choices.st(), 0), text(choices.st(), 1));
        }
        const QString topic = c.table + QLatin1Char('-') + c.column;
        if (!writeFile(out + QLatin1Char('/') + topic + QStringLiteral(".htm"), page(c))) {
            std::fprintf(stderr, "brivane-mkhelp: cannot write %s\n", qPrintable(topic));
            sqlite3_close_v2(db);
            return 1;
        }
        const bool onScreen = c.screenId > 0 && !c.screen.isEmpty();
        // Example: screen 3 titled "Pumps" gives "3 - Pumps"; a screen number of 0 gives just
        // "Pumps".
        const QString heading = onScreen
            ? (c.screenNumber > 0 ? QStringLiteral("%1 - %2").arg(c.screenNumber).arg(c.screen) : c.screen)
            : (c.tableTitle.isEmpty() ? c.table : c.tableTitle);
        Group& g = index[std::make_tuple(
            onScreen ? 0 : 1, onScreen ? c.screenNumber : 0, onScreen ? QString::number(c.screenId) : heading)];
        // Every parameter in a group computes the same heading, so overwriting it is harmless.
        g.heading = heading;
        // Pages keep column-query order within their group.
        g.pages << std::make_pair(topic, c.name);
        ++written;
    }
    // sqlite3_close_v2 allows closing while the detail and choices statements are still alive; the
    // connection is released when their destructors finalize them.
    sqlite3_close_v2(db);

    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Brivane parameter "
                                  "help</title><style>%1</style></head><body>\n"
                                  "<h1>Brivane parameter help</h1>\n")
                       .arg(QLatin1String(kStyle));
    // This is the whole index when no pages were written, for example from a database without the
    // metadata tables.
    if (index.empty())
        html += QStringLiteral("<p>No parameter descriptions are available.</p>\n");
    for (const auto& [key, group] : index) {
        html += QStringLiteral("<h2>%1</h2>\n<ul>\n").arg(esc(group.heading));
        for (const auto& [topic, title] : group.pages)
            html += QStringLiteral("<li><a href=\"%1.htm\">%2</a></li>\n").arg(esc(topic), esc(title));
        html += QStringLiteral("</ul>\n");
    }
    html += QStringLiteral("</body></html>\n");
    if (!writeFile(out + QStringLiteral("/index.htm"), html))
        return 1;
    // The count covers the parameter pages only, not the index.
    std::printf("brivane-mkhelp: %d pages\n", written);
    return 0;
}
