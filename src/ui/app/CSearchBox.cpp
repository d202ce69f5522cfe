/*
 * An editable combo box whose Enter key files the current text as the newest history entry.
 */
#include "ui/app/CSearchBox.h"

#include <QKeyEvent>

CSearchBox::CSearchBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    // The box files texts itself, newest first.
    setInsertPolicy(QComboBox::NoInsert);
}

void CSearchBox::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        const QString text = currentText();
        // Duplicates stay; repeating a search adds another copy.
        insertItem(0, text);
        setCurrentIndex(0);
        // One item is added at a time, so dropping the last keeps at most kHistory.
        if (count() > kHistory)
            removeItem(count() - 1);
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}
