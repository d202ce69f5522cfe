#pragma once

#include <QDateTime>
#include <QString>

class CBrivaneDoc;
class CDirectory;
class CSubdirectory;
class QPrinter;
class QWidget;

// Printing from the tree and the list: the selection (the current subdirectory,
// else the current directory) or the whole configuration, in the model's text layout.
namespace ConfigPrint {

// "<title> - <Month dd, yyyy HH:mm >".
QString heading(const QString& title, const QDateTime& when);

// Lays the text out on the printer's pages. False when the printer cannot start.
bool print(QPrinter& printer, const CBrivaneDoc& doc, const QString& title, const CDirectory* dir,
    const CSubdirectory* sub, bool selectionOnly);

// The print dialog with "Selection" offered and no page range; false when cancelled.
// direct prints at once on the default printer (Quick Print).
bool run(QWidget* parent, const CBrivaneDoc& doc, const QString& title, const CDirectory* dir, const CSubdirectory* sub,
    bool direct);

} // namespace ConfigPrint
