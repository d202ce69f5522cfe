#pragma once

#include "ui/app/CView.h"

#include <QPointer>
#include <QTableWidget>

class CDriverDBDoc;
class CFindDialog;

// The cards of a driver database, one row each, and an empty row at the end on
// which a new card is added.
class CDriverDBView : public QTableWidget, public CView {
    Q_OBJECT

public:
    enum Column { ColIdNumber, ColHidNum, ColPin, ColField1, ColField2, ColField3, ColumnCount };

    explicit CDriverDBView(CDriverDBDoc* document, QWidget* parent = nullptr);
    ~CDriverDBView() override;

    // The application's fixed-pitch font, bold.
    static QFont listFont();

    QWidget* widget() override { return this; }
    CDriverDBDoc* doc() const;

    void onInitialUpdate() override;
    void onUpdate(CView* sender, int hint) override;
    bool canPrint() const override { return true; }
    bool printTo(QPrinter& printer) override;
    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;

    // The record dialog for a card row, or for a new card on the last row.
    void editRow(int row);
    void deleteSelected();
    void copySelected();
    void cutSelected();
    void paste();
    void showFind();
    // Through the print dialog, or straight to the default printer.
    void print(bool direct);
    CFindDialog* findDialog() const;

    // "Card %d of %d" or "%d cards", as the status bar shows it.
    QString positionText() const;
    int newCardRow() const { return rowCount() - 1; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumns();
    void onFindRequest(int request, CFindDialog* dialog);
    QList<int> selectedRowsAscending() const;

    QPointer<CFindDialog> m_find;
    int m_lastMatch = -1;
};
