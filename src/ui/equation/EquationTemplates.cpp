#include "ui/equation/EquationTemplates.h"

#include "ui/app/CDocManager.h"

namespace EquationTemplates {

void registerTemplates(CDocManager& docs) { (void)docs; }

} // namespace EquationTemplates
