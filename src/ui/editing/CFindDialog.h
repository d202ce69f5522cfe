#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

// "Search for Text": a modeless dialog kept by the editor that owns it. It tells
// its owner what to do through findRequest, delivered after the click returns, the
// way a posted message would be.
class CFindDialog : public QDialog {
    Q_OBJECT

public:
    enum Request { Constructed = 1, FindFromStart = 2, FindNext = 3, FindFromCursor = 4 };
    enum Direction { Forward = 0, Backward = 1 };

    explicit CFindDialog(QObject* owner);

    QString findText() const { return m_text; }
    QString upperText() const { return m_upper; }
    bool ignoreCase() const { return m_ignoreCase; }
    bool fromCursor() const { return m_fromCursor; }
    int direction() const { return m_direction; }
    int lastRequest() const { return m_request; }

    QComboBox* textBox() const { return m_textBox; }
    QPushButton* findButton() const { return m_find; }
    QPushButton* findNextButton() const { return m_findNext; }
    QCheckBox* ignoreCaseBox() const { return m_ignoreCaseBox; }
    QCheckBox* fromCursorBox() const { return m_fromCursorBox; }
    QRadioButton* backwardButton() const { return m_backward; }

signals:
    void findRequest(int request, CFindDialog* dialog);

private:
    void exchange();
    void post(int request);
    void onFind();
    void onFindNext();

    QString m_text;
    QString m_upper;
    bool m_ignoreCase = false;
    bool m_fromCursor = false;
    int m_direction = Forward;
    int m_request = 0;

    QComboBox* m_textBox;
    QPushButton* m_find;
    QPushButton* m_findNext;
    QCheckBox* m_ignoreCaseBox;
    QCheckBox* m_fromCursorBox;
    QRadioButton* m_forward;
    QRadioButton* m_backward;
};
