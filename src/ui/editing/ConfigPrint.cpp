/*
 * Prints a configuration as pages of text laid out by CModelPrinter. run can show the print dialog
 * with Selection offered, then calls print. print loads the subdirectory, the directory or the
 * whole document into the model and draws each page's lines in a fixed-pitch font at a fixed line
 * pitch.
 */
#include "ui/editing/ConfigPrint.h"

#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/transfer/CModelPrinter.h"

#include <QFontDatabase>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace ConfigPrint {

QString heading(const QString& title, const QDateTime& when)
{
    // The C locale keeps month names in English whatever the user's locale is.
    return QStringLiteral("%1 - %2").arg(title, QLocale::c().toString(when, QStringLiteral("MMMM dd, yyyy HH:mm ")));
}

bool print(QPrinter& printer, const CBrivaneDoc& doc, const QString& title, const CDirectory* dir,
    const CSubdirectory* sub, bool selectionOnly)
{
    CModelPrinter model(&doc, CModelPrinter::Options::fromSettings());
    // A subdirectory wins over its directory when both are given. Without either, a selection
    // print covers the whole document.
    if (selectionOnly && sub)
        model.printSubdirectory(*sub);
    else if (selectionOnly && dir)
        model.printDirectory(*dir);
    else
        model.printDocument();

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The columns are laid out in characters, so the face has a fixed pitch.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(8.0);
    painter.setFont(font);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The pitch shrinks below the font's line spacing when needed, so kLinesPerPage lines fit the
    // printable height. Example: a 6000-pixel page with 60 lines per page allows at most 100
    // pixels per line.
    const qreal pitch
        = std::min<qreal>(painter.fontMetrics().lineSpacing(), page.height() / CModelPrinter::kLinesPerPage);
    const int ascent = painter.fontMetrics().ascent();

    const QList<QStringList> pages = model.pages(heading(title, QDateTime::currentDateTime()));
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer.newPage();
        const QStringList& lines = pages.at(i);
        for (qsizetype l = 0; l < lines.size(); ++l) {
            // Empty lines draw nothing but still take their pitch.
            if (!lines.at(l).isEmpty())
                painter.drawText(QPointF(0, l * pitch + ascent), lines.at(l));
        }
    }
    return painter.end();
}

bool run(QWidget* parent, const CBrivaneDoc& doc, const QString& title, const CDirectory* dir, const CSubdirectory* sub,
    bool direct)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    bool selection = false;
    // Quick Print skips the dialog and always prints the whole document.
    if (!direct) {
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        selection = printer.printRange() == QPrinter::Selection;
    }
    // A painter that cannot start or finish leads to the warning below.
    if (print(printer, doc, title, dir, sub, selection))
        return true;
    reportMessage(QStringLiteral("The printer could not be started."), QString(), MsgButtons::Ok, MsgIcon::Warning);
    return false;
}

} // namespace ConfigPrint
