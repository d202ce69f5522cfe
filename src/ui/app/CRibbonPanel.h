#pragma once

#include <QFrame>
#include <QList>

class QAction;
class QGridLayout;
class QToolButton;

// One panel of a ribbon category: large buttons (picture above the text) and
// columns of up to three small buttons, with the panel's caption underneath.
class CRibbonPanel : public QFrame
{
    Q_OBJECT

public:
    explicit CRibbonPanel(const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QToolButton* addLargeButton(QAction* action);
    QToolButton* addSmallButton(QAction* action);
    QList<QAction*> buttonActions() const { return m_actions; }
    QList<QToolButton*> buttons() const { return m_buttons; }

private:
    QToolButton* makeButton(QAction* action, bool large);

    QString m_title;
    QGridLayout* m_grid;
    int m_column = 0;
    int m_smallRow = 0;
    QList<QAction*> m_actions;
    QList<QToolButton*> m_buttons;
};
