// totals: the controller's non-resettable totals as three tables.
#include "cli/CliCommand.h"
#include "cli/CliLinkOptions.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/link/CConnection.h"
#include "core/link/TarnProtocol.h"
#include "core/session/CCoreSession.h"
#include "core/totals/CTotalsReader.h"

namespace {

// Results alone on standard output: the link's messages go to standard error.
class CTotalsCliInterface : public CSilentUserInterface {
public:
    int message(const QString& text, const QString&, MsgButtons, MsgIcon) override
    {
        cliErr() << text << "\n";
        cliErr().flush();
        return IDOK;
    }
    void setStatusText(const QString&) override { }
};

// rows points into the reader's tables and is valid only while the reader lives.
struct Table {
    QString title;
    QStringList columns;
    const QList<QStringList>* rows;
};

// A field with a comma, a quote or a newline is quoted, with each quote doubled: a"b,c becomes
// "a""b,c".
QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

void printCsv(const Table& t, QTextStream& out)
{
    QStringList header;
    for (const QString& c : t.columns)
        header << csvField(c);
    out << header.join(QLatin1Char(',')) << "\n";
    // Cells are read by column position: a short row yields empty fields, and cells beyond the
    // columns are dropped.
    for (const QStringList& row : *t.rows) {
        QStringList fields;
        for (int i = 0; i < t.columns.size(); ++i)
            fields << csvField(cliEscaped(row.value(i)));
        out << fields.join(QLatin1Char(',')) << "\n";
    }
}

// The label column left aligned, the totals right aligned, as the window lists them.
void printText(const Table& t, QTextStream& out)
{
    // Each column's width is the longest of its header and its printable cells.
    QList<int> widths;
    for (int i = 0; i < t.columns.size(); ++i) {
        int w = int(t.columns.at(i).size());
        for (const QStringList& row : *t.rows)
            w = qMax(w, int(cliPrintable(row.value(i)).size()));
        widths << w;
    }
    auto line = [&](const QStringList& cells) {
        QString text;
        for (int i = 0; i < t.columns.size(); ++i) {
            const QString cell = cliPrintable(cells.value(i));
            // The first column is padded on the right. Every other column follows two spaces and
            // is padded on the left, so with width 5, "12" prints as "     12".
            text += i == 0 ? cell.leftJustified(widths.at(i)) : QLatin1String("  ") + cell.rightJustified(widths.at(i));
        }
        // Trailing blanks are trimmed, so no line ends in padding.
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
            --end;
        out << QStringView(text).left(end) << "\n";
    };
    out << t.title << "\n";
    line(t.columns);
    for (const QStringList& row : *t.rows)
        line(row);
}

int totals(const QStringList& args, QTextStream& out)
{
    QStringList rest = args;
    // --csv is removed first, from any position, because parseLinkOptions would otherwise reject
    // it or count it among the remaining arguments.
    const bool csv = rest.removeAll(QStringLiteral("--csv")) > 0;
    LinkOptions o;
    if (!parseLinkOptions(rest, o, out))
        return 2;
    // Unlike the other commands, parse errors and the usage go to out here.
    if (o.rest.size() != 1 || o.partial) {
        out << "usage: brivane-cli totals [link options] FILE.tk4 [--csv]\n";
        return 2;
    }
    CTotalsCliInterface ui;
    CUserInterface::install(&ui);
    setSilentMode(false);
    // Restore undoes the interface install on every return below.
    struct Restore {
        ~Restore()
        {
            CUserInterface::install(nullptr);
            setSilentMode(true);
        }
    } restore;

    CBrivaneDoc::setAutoConnectAllowed(false);
    CCoreSession core;
    if (!core.start())
        return 1;
    CBrivaneDoc doc;
    if (!doc.openDocument(o.rest.first()))
        return 1;
    applyLinkOptions(doc, o);
    CConnection& link = doc.link();
    // A read-only connection is enough for reading totals; any state below ReadOnly counts as
    // offline.
    if (link.connect(false, false) < ConnectionState::ReadOnly || !link.protocol()) {
        cliErr() << "Brivane is offline.\n\nPlease reconnect and try again.\n";
        return 1;
    }
    CTotalsReader reader(*link.protocol(), doc.settings().armAddress, doc.physicalArmCount());
    const CTotalsReader::Outcome outcome = reader.read();
    // The link is dropped as soon as the reading ends, before anything is printed.
    link.disconnect();

    QStringList kinds = CTotalsReader::kindTitles();
    const CTotalsTables& t = reader.tables();
    // The product and recipe tables share the kind titles as their value columns.
    const Table tables[] = {
        { QStringLiteral("Totals by Product / Arm"), QStringList { QStringLiteral("Product") } + kinds, &t.products },
        { QStringLiteral("Additive Totals"), { QStringLiteral("Additive"), QStringLiteral("Volume") }, &t.additives },
        { QStringLiteral("Totals by Recipe"), QStringList { QStringLiteral("Recipe") } + kinds, &t.recipes },
    };
    // A blank line separates the tables, with none before the first.
    bool first = true;
    for (const Table& table : tables) {
        if (!first)
            out << "\n";
        first = false;
        if (csv)
            printCsv(table, out);
        else
            printText(table, out);
    }
    // The tables are printed even after an incomplete read. Standard output is flushed before the
    // status goes to standard error, and the exit code is 1.
    if (outcome != CTotalsReader::Outcome::Done) {
        out.flush();
        cliErr() << reader.statusText() << "\n";
        return 1;
    }
    return 0;
}

CliRegistrar totalsCmd({ QStringLiteral("totals"), QStringLiteral("totals [link options] FILE.tk4 [--csv]"),
    QStringLiteral("read a controller's non-resettable totals: by product and arm, by additive, by recipe"), totals });

} // namespace
