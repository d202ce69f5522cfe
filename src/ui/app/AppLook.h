#pragma once

#include <QList>
#include <QPalette>
#include <QString>

class QWidget;

// The selectable visual styles. Each number (205 to 219) maps to a Qt style, a
// palette and the ribbon's colours; the number is what "ApplicationLook" stores.
namespace AppLook {

struct Entry {
    int id;
    QString menuText;
};

constexpr int kDefault = 210;

// The styles offered to the user, in menu order: the ribbon's five first.
QList<Entry> ribbonEntries();
QList<Entry> otherEntries();
// 205 to 219; 211 to 214 keep the last Office 2007 colour.
bool isValid(int look);

QString styleName(int look);
QPalette palette(int look);
QString ribbonStyleSheet(int look);

// Sets the application's style and palette. Returns the look really applied
// (the default for an unknown number).
int apply(int look);
int current();

} // namespace AppLook
