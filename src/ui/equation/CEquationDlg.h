#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Edit Equation Line": the result a line sets, its register number, whether it is
// disabled and the expression, typed or built with the keypad and the parameter
// browser. The dialog knows the editor's rules; the syntax comes from a checker the
// caller hands in, which parses the line and says what it renders to.
class CEquationDlg : public QDialog {
    Q_OBJECT

public:
    struct Entry {
        int resultType = 0;
        int registerNumber = 1;
        bool disabled = false;
        QString expression;
    };
    // error 0: text is the line's display text; otherwise text is the error's own text.
    struct Check {
        int error = 0;
        QString text;
    };
    using Checker = std::function<Check(const Entry& entry)>;
    // The parameter browser: a reference number, or nothing when the user cancels.
    using Browser = std::function<std::optional<quint32>(QWidget* parent)>;
    // Parameter help for the expression's first reference (none: no reference).
    using Helper = std::function<void(std::optional<quint32> reference)>;

    // The keypad's captions in button order.
    static QStringList keypadCaptions();

    CEquationDlg(const QStringList& typeLabels, Checker checker, QWidget* parent = nullptr);

    // The line to edit; without one the dialog edits a new line (register 1, "0").
    // given: a line of the set, whose expression gets the focus, all selected.
    void setEntry(const Entry& entry, bool given = true);
    Entry entry() const { return m_entry; }
    void setBrowser(Browser browser) { m_browser = std::move(browser); }
    void setHelper(Helper helper) { m_helper = std::move(helper); }
    // What OK accepted: the line's display text.
    QString displayText() const { return m_display; }

    // Presses a keypad button as the user would.
    void pressKey(const QString& caption);
    void browseRegister();
    // Checks the line as it stands and shows the result; true when it is accepted.
    bool revalidate();
    void accept() override;

    QComboBox* typeList() const { return m_types; }
    QLineEdit* registerEdit() const { return m_register; }
    QLineEdit* expressionEdit() const { return m_expression; }
    QCheckBox* disableBox() const { return m_disable; }
    QLabel* resultLabel() const { return m_result; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void typeChanged(int type);
    void registerEdited();
    void readControls();
    void insertAtCursor(const QString& text);
    void showHelp();

    Checker m_checker;
    Browser m_browser;
    Helper m_helper;
    Entry m_entry;
    QString m_display;
    bool m_editingGiven = false;
    int m_lastRegister = 1;

    QComboBox* m_types;
    QLineEdit* m_register;
    QCheckBox* m_disable;
    QLineEdit* m_expression;
    QLabel* m_result;
    QList<QPushButton*> m_keys;
};
