#pragma once

#include <QString>

class CReportDocument;

// The editor's way to the report model's files: the report file itself, and the
// controller's report files for pushing and pulling.
namespace ReportFiles {

bool load(const QString& path, CReportDocument& doc, QString* error);
bool save(const CReportDocument& doc, const QString& path, QString* error);

// Compiles the document for a report choice into the data folder; the file's path,
// or empty when nothing is to be sent (the reason has been shown).
QString compile(CReportDocument& doc, int choice);
// Reads a controller's report file of a choice into the document.
bool readDeviceFile(const QString& path, int choice, CReportDocument& doc);

} // namespace ReportFiles
