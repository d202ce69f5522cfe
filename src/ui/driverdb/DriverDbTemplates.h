#pragma once

class CDocManager;

// Gives the driverdb document kinds their documents, views and frames.
namespace DriverDbTemplates {
void registerTemplates(CDocManager& docs);
}
