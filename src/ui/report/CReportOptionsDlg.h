#pragma once

#include <QDialog>
#include <QList>
#include <QRect>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// "Report Options": title, page size (two presets or custom), pages, form feed
// and the character set.
class CReportOptionsDlg : public QDialog {
    Q_OBJECT

public:
    enum Preset { Default = 0, Wide = 1, Custom = 2 };

    struct Values {
        QString title;
        int columns = 80;
        int lines = 60;
        int pages = 1;
        bool formFeed = true;
        int charSet = 0;
    };

    // items: each item's cells (x = column, y = line counted over all pages, width
    // in characters); the new page must still hold them all.
    CReportOptionsDlg(const Values& values, const QList<QRect>& items, QWidget* parent = nullptr);

    Values values() const { return m_values; }
    Preset preset() const;
    static Preset presetOf(int columns, int lines);
    static QStringList charSetNames();

    void accept() override;

private:
    void presetChosen(int id);

    Values m_values;
    QList<QRect> m_items;
    QLineEdit* m_title;
    QButtonGroup* m_presets;
    QLineEdit* m_columns;
    QLineEdit* m_lines;
    QSpinBox* m_pages;
    QCheckBox* m_formFeed;
    QComboBox* m_charSet;
};
