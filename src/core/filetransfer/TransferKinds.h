#pragma once

#include <QString>

// What the controller's file server holds for each file kind, and how a file sent
// with no kind of its own is told by its name.
namespace TransferKinds {

enum Kind : int {
    Firmware = 0,
    DriverDb = 1,
    ReportBatch1 = 3,
    ReportTrans1 = 4,
    ReportBatch2 = 5,
    ReportTrans2 = 6,
    ReportProve = 7,
    Equation = 8,
    Translation = 9,
    TransactionLog = 10,
    EventLog = 11,
    AuditLog = 12,
    AnyFile = 15,
};

// What a fetch of a kind asks for and how long it waits.
struct FetchInfo {
    bool valid = false;
    QString request; // written after "get " into ".command"
    QString produced; // the file the controller makes
    QString waitText; // "10 Seconds ...", "5 Minutes ...", "10 Minutes ..."
    int waitLimitMs = 0;
};

FetchInfo fetchInfo(int kind);
bool isReport(int kind);

// The controller's own name of a report kind's file ("BAT_RPT1.CFG" ...).
QString reportDeviceFile(int kind);
// The controller's equation file.
inline QString equationDeviceFile() { return QStringLiteral("equation.cfg"); }

// Types a file can be sent as, in the order its name is tried against them.
enum class SendType { None, Configuration, Report, Equation, Translation, DriverDb, Firmware };

// The whole document string of a type (seven fields, '\n'-separated).
QString documentString(SendType type);
// The type of the file: the path's text from its last point (point included) is
// looked for, case-sensitive and as a plain substring, in each type's document
// string in order; the first that holds it wins. None without a point.
SendType sendTypeOf(const QString& path);
// The type a kind of its own sends as (None for the logs and kind 15).
SendType sendTypeOfKind(int kind);
// The fixed remote name of a type sent as it is; empty for the others.
QString remoteName(SendType type);

// A file dialog's filter for a kind ("Report File (*.tk4rep)|*.tk4rep|" ... with
// "All Files (*.*)|*.*||" after it), and its default extension (none for kind 15).
QString browseFilter(int kind);
QString defaultExtension(int kind);

} // namespace TransferKinds
