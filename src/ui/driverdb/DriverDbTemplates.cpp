#include "ui/driverdb/DriverDbTemplates.h"

#include "ui/app/CDocManager.h"
#include "ui/app/CDocTemplate.h"
#include "ui/driverdb/CDriverDBDoc.h"
#include "ui/driverdb/CDriverDBView.h"

namespace DriverDbTemplates {

void registerTemplates(CDocManager& docs)
{
    // The database and the previous generation's text file open in the same editor.
    for (int index : { 11, 12 }) {
        CDocTemplate* t = docs.docTemplate(index);
        if (!t)
            continue;
        t->setDocumentFactory([] { return new CDriverDBDoc; });
        t->setViewFactory([](CDocument* doc) -> CView* { return new CDriverDBView(static_cast<CDriverDBDoc*>(doc)); });
    }
}

} // namespace DriverDbTemplates
