/*
 * Fills the two translation document templates with factories for the document and its frame, and
 * sends the core's open-document requests to the document manager.
 */
#include "ui/translation/TranslationTemplates.h"

#include "core/translation/CTranslation.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CDocTemplate.h"
#include "ui/app/CMdiChild.h"
#include "ui/translation/CTransView.h"
#include "ui/translation/CTranslationDocument.h"

#include <QPointer>

namespace TranslationTemplates {

void registerTemplates(CDocManager& docs)
{
    // 9: ".tk4lang" files, 10: the previous generation's ".LGX" files.
    for (int index : { 9, 10 }) {
        CDocTemplate* t = docs.docTemplate(index);
        // A template the manager lacks is skipped.
        if (!t)
            continue;
        t->setDocumentFactory([] { return new CTranslationDocument; });
        t->setFrameFactory([t](CDocument* doc) -> CMdiChild* {
            auto* frame = new CMdiChild(doc, t);
            frame->setObjectName(QStringLiteral("translationFrame"));
            // The cast holds because this template's document factory makes only
            // CTranslationDocument.
            frame->setMainView(new CTransView(static_cast<CTranslationDocument*>(doc)));
            return frame;
        });
    }
    // A migrated translation opens in a window of its own.
    CTranslation::setOpenDocumentHandler([manager = QPointer<CDocManager>(&docs)](const QString& path) {
        if (manager)
            manager->openDocumentFile(path);
    });
}

} // namespace TranslationTemplates
