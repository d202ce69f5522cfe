#pragma once

#include "ui/app/CView.h"
#include "ui/editing/CFindDialog.h"

#include <QPointer>
#include <QTableWidget>

class CTranslation;
class CTranslationDocument;

// The literals of a translation as a two-column list, original beside translation.
// Enter or a double click edits a row's translation; the find dialog searches both
// columns.
class CTransView : public QTableWidget, public CView {
    Q_OBJECT

public:
    static constexpr int kColumnWidth = 410;

    explicit CTransView(CTranslationDocument* document, QWidget* parent = nullptr);
    ~CTransView() override;

    QWidget* widget() override { return this; }
    void onInitialUpdate() override;
    void onUpdate(CView* sender, int hint) override;
    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;

    // The list's font, also the edit dialog's.
    static const QFont& listFont();

    // Edits a row's translation in the edit dialog.
    void editRow(int row);
    // Opens (or shows again) the find dialog.
    void showFind();
    CFindDialog* findDialog() const { return m_find; }
    // A request of the find dialog.
    void onFindRequest(int request, const QString& text, bool ignoreCase, bool up);
    // The row of the last match, shared by every translation list.
    static int lastMatch();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CTranslationDocument* doc() const;
    CTranslation* translation() const;
    void fill();
    void changed();

    QPointer<CFindDialog> m_find;
};
