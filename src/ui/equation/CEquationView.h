#pragma once

#include "ui/app/CView.h"
#include "ui/equation/CEquationDlg.h"

#include <QTreeWidget>

#include <functional>

class CEquation;
class CEquationDocument;

// The lines of an equation set as a one-column list, in set order, with the commands
// that insert, edit, delete, move, cut, copy and paste lines, set the set's options
// and print it.
class CEquationView : public QTreeWidget, public CView {
    Q_OBJECT

public:
    // "&Properties...": edit the focused line.
    static constexpr int ID_PROPERTIES = 32957;

    explicit CEquationView(CEquationDocument* document, QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    CEquationDocument* equationDocument() const;

    void onUpdate(CView* sender, int hint) override;
    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;
    bool canPrint() const override { return true; }
    bool printTo(QPrinter& printer) override;
    // Help asked on a line is about the first parameter it reads.
    std::optional<quint32> selectedParameterKey() const override;

    // The rows' texts as shown.
    QStringList rowTexts() const;
    // The focused row, -1 when none.
    int focusedRow() const;
    void setFocusedRow(int row);

    // Tests stand in for the line dialog: called with the dialog set up, returns
    // what exec() would.
    using DialogRunner = std::function<int(CEquationDlg& dlg)>;
    static void setDialogRunner(DialogRunner runner);
    // ...and for the parameter browser.
    static void setBrowser(CEquationDlg::Browser browser);

    void insertLine();
    void editLine();
    void deleteLine();
    void moveLine(int step);
    void copyLine();
    void cutLine();
    void pasteLine();
    void editOptions();
    void print(bool direct);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Runs the line dialog on a copy of the line; false when cancelled.
    bool runDialog(CEquation& line, bool given);
    // Checks the line again against the set and rebuilds its text; "?" when it fails.
    QString rowText(CEquation& line) const;
    void rebuild();
    void insertRow(int row, CEquation* line);
    void selectRow(int row);
    bool refuseAtLimit() const;
    bool hasFocusedRow() const { return focusedRow() >= 0; }
    void setModified();
};
