#include "ui/report/ReportTemplates.h"

#include "ui/app/CDocManager.h"
#include "ui/app/CDocTemplate.h"
#include "ui/app/CMdiChild.h"
#include "ui/report/CReportDocument.h"
#include "ui/report/CReportView.h"

namespace ReportTemplates {

void registerTemplates(CDocManager& docs)
{
    // The current kind and the old one open the same document in the same view.
    for (int index : { 5, 6 }) {
        CDocTemplate* t = docs.docTemplate(index);
        if (!t)
            continue;
        t->setDocumentFactory([] { return new CReportDocument; });
        t->setViewFactory([](CDocument* doc) -> CView* { return new CReportView(static_cast<CReportDocument*>(doc)); });
    }
}

} // namespace ReportTemplates
