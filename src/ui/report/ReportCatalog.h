#pragma once

#include "ui/report/CReportParamBrowseDlg.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// What the report editor knows of the printable parameters: the tables offered by
// the data-item browser, and per register code its description, type, default
// format and sample. Filled once from the report catalogue; tests install their own.
namespace ReportCatalog {

struct Entry {
    quint32 code = 0; // offset bits clear
    QString tableName;
    QString columnName;
    QString description;
    QString dataType; // "INTEGER", "FLOAT", "TEXT", "DATE", "IPV4" ...
    QString defaultFormat;
    int width = 0;
    int decimals = 0;
    QStringList enumTexts;
    QList<int> enumValues; // the value of each text
};

using Table = CReportParamBrowseDlg::Table;

void install(const QList<Table>& tables, const QList<Entry>& entries);
// Fills the tables from the program's report catalogue, once, unless some were installed.
void ensureLoaded();
const QList<Table>& tables();
const Entry* entry(quint32 code);
const Table* tableOf(quint32 code);

// The current value of a register's parameter in an open configuration, when there
// is one to show samples from.
using ValueSource = std::function<std::optional<QString>(quint32 code)>;
void setValueSource(ValueSource source);

// Row part of a code: the row offset, or for the batch/product table the batch offset.
int offsetPart(quint32 code);
int productOffset(quint32 code);
quint32 withOffsets(quint32 baseCode, const QString& tableName, int offsetPart, int productOffset);

// The register's description, with " (n)" and the first offset for a table of rows.
QString registerName(quint32 code);
// Register name for the dialogs; "<none>" when the code resolves to nothing.
QString registerNameOrNone(quint32 code);
// What a data item shows in the editor: its description, its sample value or the
// first text of its enumeration.
QString displayText(quint32 code, int type, const QString& format);

// A format with its field width set (an open "*" precision takes the decimals).
QString formatWithWidth(const QString& format, int width, int decimals);

// Runs "Select Data Item" on a register; the new code, or nothing on Cancel.
std::optional<quint32> browse(QWidget* parent, quint32 current);

// The texts of the print conditions, by index.
QStringList restrictionTexts();
// The format check of a data item: 0 and an empty text when the format is fine.
int checkFormat(const QString& format, const QString& dataType, QString* text = nullptr);

bool hasBatchOffset(const QString& table);
bool hasProductOffset(const QString& table);
bool hasRecipeOffset(const QString& table);

} // namespace ReportCatalog
