#pragma once

#include <QPointer>
#include <QTreeWidget>

class QMdiArea;
class QMdiSubWindow;

// The download error log: one line for each parameter a transfer could not carry
// over. One per program, in a frame of its own titled after the document.
class CErrorLogView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CErrorLogView(QWidget* parent = nullptr);

    // The selected lines, each followed by CR LF, on the clipboard as text.
    void copy();
    void selectAllLines();
    QString frameTitle() const;

    // Shows the program's log in the MDI area, creating its frame the first time.
    static CErrorLogView* show(QMdiArea* area);
    static CErrorLogView* current();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reload();
    void append(const QString& line);
};
