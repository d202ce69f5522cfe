#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class CFindDialog;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// "Select Data Item": the printable parameters by table, and the row the chosen
// one is read from. It knows nothing of reports: whoever opens it hands in the
// tables and takes back a base code, an offset part and a product offset.
class CReportParamBrowseDlg : public QDialog {
    Q_OBJECT

public:
    struct Level {
        QString keyName;
        QString label;
        int entries = 0;
    };
    struct Item {
        quint32 code = 0; // register code with its offset bits clear
        QString description;
    };
    struct Table {
        QString name;
        QString englishName;
        int maxRows = 0;
        // The table's offset count; levels holds one entry per offset level (at
        // least one for a table without offset columns).
        int offsetCount = 0;
        QList<Level> levels;
        QList<Item> items;
    };

    CReportParamBrowseDlg(const QList<Table>& tables, QWidget* parent = nullptr);
    ~CReportParamBrowseDlg() override;

    // What the chosen entry would print at the offsets shown (the open
    // configuration's value); shown under the offsets when not empty.
    using SampleSource = std::function<QString(quint32 code, int offsetPart, int productOffset)>;
    void setSampleSource(SampleSource source);
    QLabel* sampleLabel() const { return m_sample; }

    // Starts on the entry of a code (offset bits ignored) with its offsets shown.
    void select(quint32 code, int offsetPart, int productOffset);

    // After OK: the chosen entry, the row offset (or batch offset) and the product offset.
    bool hasChoice() const { return m_chosen != nullptr; }
    quint32 chosenCode() const;
    int offsetPart() const { return m_offsetPart; }
    int productOffset() const { return m_productOffset; }
    const Table* chosenTable() const;

    // The search as the find dialog asks for it (2 find, 3 find next).
    void find(const QString& text, bool ignoreCase, bool next);
    QTreeWidget* tree() const { return m_tree; }
    QLineEdit* offsetField(int index) const { return m_fields[index]; }
    QLabel* offsetLabel(int index) const { return m_labels[index]; }
    CFindDialog* findDialog() const { return m_find; }

    void accept() override;

private:
    struct Field {
        bool offered = false;
        QString label;
        int size = 0;
    };

    const Table* tableOf(const QTreeWidgetItem* item) const;
    const Item* itemOf(const QTreeWidgetItem* item) const;
    void selectionChanged();
    // Fills the offset fields for the selected entry; withOffsets: from a register.
    void showFields(bool fromRegister, int offsetPart, int productOffset);
    void setField(int index, const Field& field, const QString& value);
    // The offsets the fields give; false (after telling why, when asked) on a bad field.
    bool readOffsets(int& part, int& product, bool tell);
    void showSample();
    void openSearch();
    void onFindRequest(int request, CFindDialog* dialog);

    QList<Table> m_tables;
    QTreeWidget* m_tree;
    QLineEdit* m_fields[3];
    QLabel* m_sample = nullptr;
    SampleSource m_sampleSource;
    QLabel* m_labels[3];
    Field m_state[3];
    bool m_armSelection = false;
    CFindDialog* m_find = nullptr;
    QTreeWidgetItem* m_lastFound = nullptr;
    const Item* m_chosen = nullptr;
    int m_offsetPart = 0;
    int m_productOffset = 0;
};
