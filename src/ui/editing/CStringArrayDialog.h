#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

// "Entry Selection": picks one string of a list.
class CStringArrayDialog : public QDialog {
    Q_OBJECT

public:
    explicit CStringArrayDialog(const QStringList& entries, QWidget* parent = nullptr);

    // -1 when the list is empty or nothing is chosen.
    int selectedIndex() const { return m_selected; }
    QListWidget* list() const { return m_list; }
    void accept() override;

private:
    const QStringList& m_entries;
    QListWidget* m_list;
    int m_selected = -1;
};
