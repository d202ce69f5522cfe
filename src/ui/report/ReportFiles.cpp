#include "ui/report/ReportFiles.h"

#include "ui/report/CReportDocument.h"

namespace ReportFiles {

namespace {
    const QString kMissing = QStringLiteral("Report files cannot be read or written in this version.");
}

bool load(const QString&, CReportDocument&, QString* error)
{
    if (error)
        *error = kMissing;
    return false;
}

bool save(const CReportDocument&, const QString&, QString* error)
{
    if (error)
        *error = kMissing;
    return false;
}

QString compile(CReportDocument&, int) { return QString(); }

bool readDeviceFile(const QString&, int, CReportDocument&) { return false; }

} // namespace ReportFiles
