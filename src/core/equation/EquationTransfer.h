#pragma once

#include <QString>

struct CTransferRequest;

// What the file transfer does with equation sets: compile one for a send, and turn
// a fetched controller file into a saved set.
namespace EquationTransfer {

// Opens the set at path and writes "equation.cfg" into the folder; its path, or
// empty when nothing is to be sent (the reason has been told).
QString compileForSend(const QString& path, const QString& folder);
// Reads a fetched "equation.cfg" and saves the set under the chosen path.
bool convertFetched(const QString& deviceFile, const QString& chosenPath);
// Sets the request's equation hooks to the two above.
void install(CTransferRequest& request);

} // namespace EquationTransfer
