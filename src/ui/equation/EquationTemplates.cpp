#include "ui/equation/EquationTemplates.h"

#include "ui/app/CDocManager.h"
#include "ui/app/CDocTemplate.h"
#include "ui/equation/CEquationDocument.h"
#include "ui/equation/CEquationView.h"

namespace EquationTemplates {

void registerTemplates(CDocManager& docs)
{
    // The set's own file and the previous generation's open the same document and list.
    for (int index : { 7, 8 }) {
        CDocTemplate* t = docs.docTemplate(index);
        if (!t)
            continue;
        t->setDocumentFactory([] { return new CEquationDocument; });
        t->setViewFactory([](CDocument* doc) { return new CEquationView(static_cast<CEquationDocument*>(doc)); });
    }
}

} // namespace EquationTemplates
