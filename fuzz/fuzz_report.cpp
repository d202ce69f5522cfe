// Report layouts: the report file of this program (.tk4rep) and the previous
// generation's (.RPX), both archives, and the controller's compiled report files.
#include "core/db/CDbSQLite.h"
#include "core/report/CLegacyReferences.h"
#include "core/report/CReport.h"
#include "core/report/CReportCatalogue.h"
#include "core/report/ReportDeviceFile.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::init();
    FuzzSupport::loadMetadata();
    // The catalogue and the previous generation's references, as start-up builds them.
    static const bool ready = [] {
        CDbSQLite db;
        return db.openExisting(FuzzSupport::dataFolder() + QStringLiteral("/DefaultTK4.dat"), true)
            && CReportCatalogue::instance().build(db)
            && CLegacyReferences::instance().load(
                FuzzSupport::dataFolder() + QStringLiteral("/report_reference_table.txt"));
    }();
    if (!ready || size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    CReport report;
    QString error;
    if (data[0] & 1) {
        ReportDeviceFile::read(bytes, report, &error);
    } else if (report.fromBytes(bytes, &error)) {
        // What was read is written again as the editor would save it.
        (void)report.toBytes();
        (void)ReportDeviceFile::compile(report);
    }
    return 0;
}
