#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The modeless progress window of long operations: a text, a bar and Cancel.
// While one exists the program is busy (see CBusyState).
class CProgressWnd : public QWidget {
    Q_OBJECT

public:
    CProgressWnd();
    // Creates and shows the window at once; parent nullptr means the main frame.
    CProgressWnd(QWidget* parent, const QString& title, bool smooth = false);
    ~CProgressWnd() override;

    bool create(QWidget* parent, const QString& title, bool smooth = false);
    bool isCreated() const { return m_created; }

    void setText(const QString& text);
    QString text() const;
    void setRange(int lower, int upper, int step = 1);
    // Returns the previous position.
    int setPos(int pos);
    int offsetPos(int delta) { return setPos(m_pos + delta); }
    int stepIt() { return setPos(m_pos + m_step); }
    int pos() const { return m_pos; }

    // Runs the events that are waiting so the program stays alive during a long step.
    // restrictInput drops close and scroll requests meant for other windows.
    void pump(bool cancelOnEscape = true, bool restrictInput = true);
    bool cancelled() const { return m_cancelled; }
    void cancel() { m_cancelled = true; }
    void reset();
    // Destroys the window; the program stops being busy.
    void destroyWindow();

    QString baseTitle() const { return m_title; }
    bool isBarShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool isOwnWidget(QObject* object) const;

    bool m_created = false;
    QString m_title;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancelButton = nullptr;
    int m_lower = 0;
    int m_upper = 100;
    int m_step = 1;
    int m_pos = 0;
    int m_percent = -1;
    bool m_cancelled = false;
    bool m_pumping = false;
    bool m_cancelOnEscape = true;
    bool m_restrictInput = true;
};
