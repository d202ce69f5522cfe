#pragma once

#include <QDialog>

class CParam;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// "Edit Program Code Data": one parameter's current and new value, its help and
// range, and its security level. The caller fills the members, runs the dialog and
// reads the new value text and level index after OK.
class CParamEditDlg : public QDialog {
    Q_OBJECT

public:
    explicit CParamEditDlg(QWidget* parent = nullptr);

    QString m_caption;
    QString m_current;
    QString m_newValue;
    QString m_help;
    QString m_range;
    int m_securityLevel = -1; // -1 none, 0 to 4
    const CParam* m_param = nullptr;
    int m_helpId = 0;

    // Builds the controls from the members; run by exec() and by tests that drive
    // the dialog without running it modally.
    void prepare();
    void accept() override;

    QComboBox* choiceBox() const { return m_choice; }
    QLineEdit* newEdit() const { return m_newEdit; }
    QComboBox* levelBox() const { return m_level; }

    int exec() override;

protected:
    // The area beside "Current:" and "New:"; the general dialog's edits and choice.
    virtual void buildValueArea(QFormLayout* form);
    virtual void exchangeIn();
    // Reads the controls into the members; false keeps the dialog open.
    virtual bool exchangeOut();
    bool showsRange() const { return m_showRange; }
    void setShowsRange(bool on) { m_showRange = on; }
    QVBoxLayout* extraLayout() const { return m_extra; }

    void showHelp();

private:
    bool m_prepared = false;
    bool m_showRange = true;
    QLabel* m_captionLabel = nullptr;
    QLabel* m_helpLabel = nullptr;
    QLabel* m_rangeLabel = nullptr;
    QLineEdit* m_currentEdit = nullptr;
    QLineEdit* m_newEdit = nullptr;
    QComboBox* m_choice = nullptr;
    QComboBox* m_level = nullptr;
    QVBoxLayout* m_extra = nullptr;
};
