#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class CReport;

// The controller's report files: a definition compiled for one of the five
// user-configurable reports, and read back from a file fetched from the device.
//
// Layout (little-endian): a 76-byte header record, one 76-byte record per item, a
// record of 76 zero bytes, the texts (each NUL-terminated, then one more 0 byte),
// and the register list of 103 bytes per register.
namespace ReportDeviceFile {

constexpr int kChoiceCount = 5;
constexpr int kRecordSize = 76;
constexpr int kRegisterSize = 103;
constexpr int kMaxItems = 499;
constexpr int kMaxFileSize = 150000;

// Kind codes of item records.
constexpr quint32 kKindValue = 0xFFFC;
constexpr quint32 kKindValueRefOffset = 0xFFF2;
constexpr quint32 kKindDescription = 0xFFF9;
constexpr quint32 kKindText = 0xFFF8;
constexpr quint32 kKindEnum = 0xFFF7;

QString choiceText(int choice); // "User Configured Report 1 - Batch Detail" ...
QString fileName(int choice); // "BAT_RPT1.CFG" ...
int transferKind(int choice); // 3 to 7
int choiceOfTransferKind(int kind); // -1 when none
QStringList choiceTexts();

struct CompileResult {
    QByteArray bytes; // empty on failure
    QString error; // why nothing was compiled
    // Display texts of data items whose register names nothing: each was written
    // without registers, and the user is to be told.
    QStringList corruptItems;
};
// Builds the file's bytes; refuses an empty report and one of more than 499 items.
// With values (an open configuration), an enumerated item whose value is not in its
// enumeration is written as a plain value.
CompileResult compile(const CReport& report, const std::function<QString(uint32_t)>& values = {});
QString corruptItemMessage(const QString& itemText);

// Reads a device file into report (items, page size); report is untouched on
// failure. Files over 150 000 bytes are refused.
bool read(const QByteArray& bytes, CReport& report, QString* error = nullptr,
    const std::function<QString(uint32_t)>& values = {});

// The document-level operations: compile into the data folder under the choice's
// file name, telling the user through the message seam; returns the path, or empty
// when nothing is to be uploaded. readFile reads the data-folder file of a choice.
QString compileToDataFolder(const CReport& report, int choice);
bool readFromDataFolder(int choice, CReport& report, QString* error = nullptr);
bool writeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The file transfer's hooks (CTransferRequest::compileReport and convertFetched):
// compile the saved report at reportPath for a choice into the data folder; read a
// fetched device file of a report kind (3 to 7) and save it as a report at
// chosenPath, titled by its file name. The data folder is the process's.
QString compileReportFile(const QString& reportPath, int choice);
bool convertFetchedFile(int kind, const QString& deviceFile, const QString& chosenPath);

} // namespace ReportDeviceFile
