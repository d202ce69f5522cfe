#include "ui/translation/TranslationTemplates.h"

#include "ui/app/CDocManager.h"

namespace TranslationTemplates {

void registerTemplates(CDocManager& docs) { (void)docs; }

} // namespace TranslationTemplates
