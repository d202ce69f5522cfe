#include "ui/driverdb/DriverDbTemplates.h"

#include "ui/app/CDocManager.h"

namespace DriverDbTemplates {

void registerTemplates(CDocManager& docs)
{
    (void)docs;
}

} // namespace DriverDbTemplates
