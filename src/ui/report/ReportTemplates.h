#pragma once

class CDocManager;

// Gives the report document kinds their documents, views and frames.
namespace ReportTemplates {
void registerTemplates(CDocManager& docs);
}
