#pragma once

#include <QtGlobal>

#include <optional>

class QWidget;

// "Select Data Item" for equations: the parameter browser with its offset fields,
// giving the reference number of the chosen parameter and row.
namespace EquationRegisterBrowser {

std::optional<quint32> browse(QWidget* parent);

} // namespace EquationRegisterBrowser
