/*
 * Maps the integer file kinds to what the controller produces or accepts. fetchInfo gives the
 * request text, produced file and wait for a fetch, and the send side derives a SendType from a
 * kind or from a file's extension, then reads filter and extension fields out of that type's
 * document string. Kinds without an entry give an invalid FetchInfo, an empty name or
 * SendType::None.
 */
#include "core/filetransfer/TransferKinds.h"

#include <QStringList>

namespace TransferKinds {

namespace {

    const char* const kShort = "10 Seconds ...";

} // namespace

FetchInfo fetchInfo(int kind)
{
    // Builds a valid entry; the fetches differ only in these four values.
    auto info = [](const char* request, QString produced, const char* waitText, int limitMs) {
        return FetchInfo { true, QString::fromLatin1(request), std::move(produced), QString::fromLatin1(waitText),
            limitMs };
    };
    switch (kind) {
    case DriverDb:
        return info("card", QStringLiteral("driver.txt"), kShort, 10000);
    case ReportBatch1:
    case ReportTrans1:
    case ReportBatch2:
    case ReportTrans2:
    case ReportProve: {
        static const char* const requests[]
            = { "report batch 1", "report trans 1", "report batch 2", "report trans 2", "report prove" };
        // The five report kinds are consecutive, so kind - ReportBatch1 indexes the table:
        // ReportTrans2 (6) gives index 3, the request "report trans 2" and the file
        // "report_trans_2.txt".
        const char* request = requests[kind - ReportBatch1];
        return info(request,
            QString::fromLatin1(request).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".txt"), kShort,
            10000);
    }
    case Equation:
        return info("equation", QStringLiteral("equation_set.txt"), kShort, 10000);
    case Translation:
        return info("translation", QStringLiteral("translation_file.txt"), kShort, 10000);
    // Nine minutes 45 seconds, though the text says ten.
    case TransactionLog:
        return info("trans log", QStringLiteral("transaction_log.txt"), "10 Minutes ...", 585000);
    case EventLog:
        return info("event log", QStringLiteral("event_log.txt"), "5 Minutes ...", 300000);
    case AuditLog:
        return info("audit log", QStringLiteral("audit_log.txt"), "5 Minutes ...", 300000);
    // Firmware, kind 2, AnyFile and any other value give valid == false.
    default:
        return FetchInfo {};
    }
}

bool isReport(int kind) { return kind >= ReportBatch1 && kind <= ReportProve; }

QString reportDeviceFile(int kind)
{
    static const char* const names[]
        = { "BAT_RPT1.CFG", "TRANRPT1.CFG", "BAT_RPT2.CFG", "TRANRPT2.CFG", "PROVERPT.CFG" };
    // Same consecutive indexing as fetchInfo; kinds that are not reports give an empty name.
    return isReport(kind) ? QString::fromLatin1(names[kind - ReportBatch1]) : QString();
}

QString documentString(SendType type)
{
    // Each string starts with '\n', so splitting it gives an empty field 0, and the filter text
    // and extension sit at indexes 3 and 4.
    switch (type) {
    case SendType::Configuration:
        return QStringLiteral("\nTK4ConfigFile\nTK4Configuration\nBrivaneIV Files "
                              "(*.TK4)\n.TK4;.TK4\nBrivane.Document.1\nBrivane Document");
    case SendType::Report:
        return QStringLiteral("\nReport\n\nReport File (*.tk4rep)\n.tk4rep\nReport.Document.3\nBrivane Report File");
    case SendType::Equation:
        return QStringLiteral(
            "\nEquation\n\nEquation File (*.tk4equ)\n.tk4equ\nEquation.Document.4\nBrivane Equation File");
    case SendType::Translation:
        return QStringLiteral(
            "\nLang\n\nTranslation File (*.tk4lang)\n.tk4lang\nTranslation.Document.5\nBrivane Translation File");
    case SendType::DriverDb:
        return QStringLiteral("\nDDB\n\nDriverDB File (*.tk4ddb)\n.tk4ddb\nDriverDB.Document.6\nBrivane DriverDB File");
    case SendType::Firmware:
        return QStringLiteral("\nFirmware\n\nFirmware File (*.img)\n.img\nFirmware.Document.4\nBrivane Firmware File");
    case SendType::None:
        break;
    }
    return QString();
}

SendType sendTypeOf(const QString& path)
{
    const qsizetype point = path.lastIndexOf(QLatin1Char('.'));
    if (point < 0)
        return SendType::None;
    const QString tail = path.mid(point);
    // Example: "plan.tk4equ" has tail ".tk4equ", absent from the first two strings and found in
    // the Equation one.
    for (SendType t : { SendType::Configuration, SendType::Report, SendType::Equation, SendType::Translation,
             SendType::DriverDb, SendType::Firmware }) {
        if (documentString(t).contains(tail, Qt::CaseSensitive))
            return t;
    }
    return SendType::None;
}

QString remoteName(SendType type)
{
    switch (type) {
    case SendType::Translation:
        return QStringLiteral("newtrans.tk4lang");
    case SendType::DriverDb:
        return QStringLiteral("newddb.tk4ddb");
    case SendType::Firmware:
        return QStringLiteral("update.img");
    // Configuration, Report, Equation and None have no fixed name.
    default:
        return QString();
    }
}

namespace {

    // Fields 4 and 5 of a document string: the filter name and extension.
    QString filterOf(SendType type)
    {
        const QStringList fields = documentString(type).split(QLatin1Char('\n'));
        // Example: Equation gives "Equation File (*.tk4equ)|*.tk4equ|"; fields that are missing
        // come back empty from value().
        return fields.value(3) + QLatin1Char('|') + QLatin1Char('*') + fields.value(4) + QLatin1Char('|');
    }

} // namespace

SendType sendTypeOfKind(int kind)
{
    if (kind == Firmware)
        return SendType::Firmware;
    if (kind == DriverDb)
        return SendType::DriverDb;
    if (isReport(kind))
        return SendType::Report;
    if (kind == Equation)
        return SendType::Equation;
    if (kind == Translation)
        return SendType::Translation;
    return SendType::None;
}

QString browseFilter(int kind)
{
    QString filter;
    // Kinds 10 to 12 are the logs; AnyFile joins five type filters with Firmware left out; a kind
    // without a send type, such as 2, gets only the All Files entry.
    if (kind >= TransactionLog && kind <= AuditLog)
        filter = QStringLiteral("Text File (*.txt)|*.txt|");
    else if (kind == AnyFile)
        for (SendType t : { SendType::Configuration, SendType::Report, SendType::Equation, SendType::Translation,
                 SendType::DriverDb })
            filter += filterOf(t);
    else if (sendTypeOfKind(kind) != SendType::None)
        filter = filterOf(sendTypeOfKind(kind));
    return filter + QStringLiteral("All Files (*.*)|*.*||");
}

QString defaultExtension(int kind)
{
    if (kind >= TransactionLog && kind <= AuditLog)
        return QStringLiteral(".txt");
    const SendType t = sendTypeOfKind(kind);
    // Field 4 of the type's string; the logs' ".txt" is decided first, since they have no send
    // type.
    return t == SendType::None ? QString() : documentString(t).split(QLatin1Char('\n')).value(4);
}

} // namespace TransferKinds
