#pragma once

#include <QFrame>
#include <QList>

class QAction;
class QGridLayout;
class QToolButton;

// One panel of a ribbon category: large buttons (picture above the text) and
// columns of up to three small buttons, with the panel's caption underneath.
class CRibbonPanel : public QFrame {
    Q_OBJECT

public:
    // How much room the panel takes: everything, pictures only (the labels become
    // tooltips), or one button that opens the panel's commands as a menu.
    enum Mode { Full, Icons, Collapsed };

    explicit CRibbonPanel(const QString& title, QWidget* parent = nullptr);

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    // Brings the panel's layouts up to date at once, so that its size can be measured.
    void settleLayout();
    // The button standing for the whole panel while it is collapsed.
    QToolButton* collapsedButton() const { return m_collapsed; }

    QString title() const { return m_title; }
    QToolButton* addLargeButton(QAction* action);
    QToolButton* addSmallButton(QAction* action);
    QList<QAction*> buttonActions() const { return m_actions; }
    QList<QToolButton*> buttons() const { return m_buttons; }

private:
    QToolButton* makeButton(QAction* action, bool large);
    void styleButton(QToolButton* button, bool large) const;

    QString m_title;
    Mode m_mode = Full;
    QWidget* m_body;
    QGridLayout* m_grid;
    QToolButton* m_collapsed;
    class QLabel* m_caption;
    QList<bool> m_large;
    int m_column = 0;
    int m_smallRow = 0;
    QList<QAction*> m_actions;
    QList<QToolButton*> m_buttons;
};
