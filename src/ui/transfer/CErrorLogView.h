#pragma once

#include <QPointer>
#include <QTreeWidget>

class CDocument;
class CMdiChild;
class QMdiArea;
class QMdiSubWindow;

// The download error log: one line for each parameter a transfer could not carry
// over. One per program, in a frame of its own titled after the document.
class CErrorLogView : public QTreeWidget {
    Q_OBJECT

public:
    explicit CErrorLogView(QWidget* parent = nullptr);

    // The selected lines, each followed by CR LF, on the clipboard as text.
    void copy();
    void selectAllLines();
    QString frameTitle() const;

    // Shows the program's log in the MDI area and activates its tab, creating its
    // frame the first time. The frame belongs to the document whose transfer wrote
    // the log, so the ribbon's commands keep acting on that document; a log frame of
    // another document is replaced.
    static CErrorLogView* show(QMdiArea* area, CDocument* document = nullptr);
    static CErrorLogView* current();
    // The tab showing the log, or nullptr.
    static CMdiChild* currentFrame();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reload();
    void append(const QString& line);
};
