#include "ui/report/ReportTemplates.h"

#include "ui/app/CDocManager.h"

namespace ReportTemplates {

void registerTemplates(CDocManager& docs) { (void)docs; }

} // namespace ReportTemplates
