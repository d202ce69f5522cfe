/*
 * Converts between the editor's report document and the core report model, in both directions, so
 * that loading, saving, compiling and reading a controller's file all go through the core model.
 * Each public call builds a temporary CReport. It either fills it from the document with toCore
 * and hands it on, or fills it from disk or bytes and copies it into the document with fromCore.
 */
#include "ui/report/ReportFiles.h"

#include "core/app/CUserInterface.h"
#include "core/report/CReport.h"
#include "core/report/ReportDeviceFile.h"
#include "ui/report/CReportDocument.h"

#include <QFile>

namespace ReportFiles {

namespace {

    // Field-by-field copy of one item; the text goes through setText rather than plain assignment,
    // and the bool offset flag becomes 1 or 0.
    CacheItem toCore(const ReportItem& item)
    {
        CacheItem c;
        c.line = item.line;
        c.column = item.column;
        c.setText(item.text);
        c.format = item.format;
        c.type = item.type;
        c.dataRegister = item.dataRegister;
        c.refRegister = item.referenceRegister;
        c.restriction = item.restriction;
        c.useRefAsOffset = item.useReferenceOffset ? 1 : 0;
        return c;
    }

    // Reverse of the item copy; any nonzero useRefAsOffset reads as true, so a stored 2 comes back
    // as 1 after a save.
    ReportItem fromCore(const CacheItem& c)
    {
        ReportItem item;
        item.line = c.line;
        item.column = c.column;
        item.text = c.text;
        item.format = c.format;
        item.type = c.type;
        item.dataRegister = c.dataRegister;
        item.referenceRegister = c.refRegister;
        item.restriction = c.restriction;
        item.useReferenceOffset = c.useRefAsOffset != 0;
        return item;
    }

    // Items are inserted in the order the document's items() yields them, and formFeed is stored
    // as 1 or 0.
    CReport toCore(const CReportDocument& doc)
    {
        CReport report;
        report.title = doc.reportTitle();
        report.columnsPerPage = doc.columnsPerPage();
        report.linesPerPage = doc.linesPerPage();
        report.pages = doc.pages();
        report.formFeed = doc.formFeed() ? 1 : 0;
        report.charSet = doc.charSet();
        for (const ReportItem* item : doc.items())
            report.insertItem(toCore(*item));
        return report;
    }

    void fromCore(const CReport& report, CReportDocument& doc)
    {
        // Existing items go first, so a load replaces the document's contents instead of adding to
        // them.
        doc.clearItems();
        doc.setReportTitle(report.title);
        doc.setPage(report.columnsPerPage, report.linesPerPage, report.pages);
        doc.setFormFeed(report.formFeed != 0);
        doc.setCharSet(report.charSet);
        // Each core item becomes a freshly allocated ReportItem passed to insertItem.
        for (const auto& item : report.items())
            doc.insertItem(new ReportItem(fromCore(*item)));
    }

} // namespace

bool load(const QString& path, CReportDocument& doc, QString* error)
{
    CReport report;
    // The document is touched only after the core load succeeds, so a failed load leaves it as it
    // was.
    if (!report.load(path, error))
        return false;
    fromCore(report, doc);
    return true;
}

bool save(const CReportDocument& doc, const QString& path, QString* error)
{
    // Works on a converted copy; the document itself is not changed by saving.
    CReport report = toCore(doc);
    return report.save(path, error);
}

QString compile(CReportDocument& doc, int choice) { return ReportDeviceFile::compileToDataFolder(toCore(doc), choice); }

bool readDeviceFile(const QString& path, int choice, CReportDocument& doc)
{
    Q_UNUSED(choice);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte more than the reader takes, so that an oversized file is refused.
    const QByteArray bytes = file.read(ReportDeviceFile::kMaxFileSize + 1);
    CReport report;
    QString error;
    // On a failed read the document stays unchanged, and a message is shown only when the reader
    // gave a reason.
    if (!ReportDeviceFile::read(bytes, report, &error)) {
        if (!error.isEmpty())
            reportMessage(error);
        return false;
    }
    fromCore(report, doc);
    return true;
}

} // namespace ReportFiles
