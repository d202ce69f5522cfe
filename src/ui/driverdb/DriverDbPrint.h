#pragma once

#include "core/driverdb/CDriverCard.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class QPrinter;

// The printed card list: a heading, a title line, then one line per card with its
// six fields in fixed columns, measured in the width and height of "_".
namespace DriverDbPrint {

struct Placed {
    int page = 0;
    QPointF pos; // top left of the text
    QString text;
};

// "%s - %s": the title and the time printed.
QString heading(const QString& title, const QDateTime& when);
// The six fields cut and padded to their columns.
QStringList fieldTexts(const CDriverCard& card);
// Where every text goes, for a character cell of w by h.
QList<Placed> layout(const QString& title, const QList<CDriverCard>& cards, const QDateTime& when, qreal w, qreal h);

bool print(QPrinter& printer, const QString& title, const QList<CDriverCard>& cards);

} // namespace DriverDbPrint
