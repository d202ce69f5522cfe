#pragma once

class CDocManager;

// Gives the translation document kinds their documents, views and frames.
namespace TranslationTemplates {
void registerTemplates(CDocManager& docs);
}
