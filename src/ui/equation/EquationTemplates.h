#pragma once

class CDocManager;

// Gives the equation document kinds their documents, views and frames.
namespace EquationTemplates {
void registerTemplates(CDocManager& docs);
}
