#include "ui/equation/EquationRegisterBrowser.h"

#include "core/app/CUserInterface.h"

namespace EquationRegisterBrowser {

std::optional<quint32> browse(QWidget* parent)
{
    (void)parent;
    reportMessage(QStringLiteral("The parameter browser is not available yet: type the reference as @ and its number."));
    return std::nullopt;
}

} // namespace EquationRegisterBrowser
