// import: a previous-generation configuration (.t3x) into a new configuration file.
#include "cli/CliCommand.h"
#include "core/app/CDownloadLog.h"
#include "core/config/CBrivaneDoc.h"
#include "core/legacy/CT3xImport.h"
#include "core/session/CCoreSession.h"

namespace {

int cmdImport(const QStringList& args, QTextStream& out)
{
    QString source;
    QString target;
    // The first bare argument is the source and the value after the first "-o" is the target. Any
    // other argument empties both, so a stray or repeated argument usually ends in the usage
    // message.
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("-o") && i + 1 < args.size() && target.isEmpty())
            target = args.at(++i);
        else if (source.isEmpty() && !args.at(i).startsWith(QLatin1Char('-')))
            source = args.at(i);
        else
            source = target = QString(); // anything else is a usage error
    }
    // Exit code 2 marks a usage error; failures of the session, opening or saving return 1.
    if (source.isEmpty() || target.isEmpty()) {
        cliErr() << "usage: brivane-cli import OLD.t3x -o NEW.tk4\n";
        return 2;
    }
    // The extension check comes before the core session starts, so a wrong file costs no start-up.
    if (!CBrivaneDoc::isImportPath(source)) {
        cliErr() << "brivane-cli: " << source << " is no previous-generation configuration (.t3x)\n";
        return 2;
    }
    CBrivaneDoc::setAutoConnectAllowed(false);
    CCoreSession core;
    if (!core.start())
        return 1;
    CT3xImport::install();
    CDownloadLog& log = CDownloadLog::instance();
    // The log is cleared before the old file is opened, so the lines listed below come only from
    // this import.
    log.clear();
    CBrivaneDoc doc;
    if (!doc.openDocument(source))
        return 1;
    // The values named here were skipped; the rest is worth keeping all the same.
    for (const QString& line : log.lines())
        out << cliPrintable(line) << "\n";
    // The skipped values have already been printed, even if saving then fails.
    if (!doc.saveDocument(target))
        return 1;
    out << "Imported " << source << " into " << target << "\n";
    return 0;
}

CliRegistrar r1({ QStringLiteral("import"), QStringLiteral("import OLD.t3x -o NEW.tk4"),
    QStringLiteral("convert a previous-generation configuration, listing values not carried over"), cmdImport });

} // namespace
