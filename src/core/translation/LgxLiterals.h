#pragma once

#include <QString>
#include <QStringList>

// The previous generation's literal list: its 4575 English texts in the
// controller's order, kept as a data file of one text per line.
namespace LgxLiterals {

constexpr int kCount = 4575;
inline QString fileName() { return QStringLiteral("lgx_literals.txt"); }
inline QString lastText() { return QStringLiteral("LAST LITERAL"); }

// Reads and checks a list file: exactly kCount texts ending in lastText().
bool load(const QString& path, QStringList& texts, QString& error);
// The list of the data folder, read once; empty (with the reason) when it cannot be read.
const QStringList& builtIn(QString* error = nullptr);

} // namespace LgxLiterals
