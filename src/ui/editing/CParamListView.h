#pragma once

#include "ui/app/CView.h"

#include <QFont>
#include <QHash>
#include <QTreeWidget>

#include <array>
#include <functional>
#include <vector>

class CBrivaneDoc;
class CChildFrame;
class CConfigDocument;
class CDirectory;
class CParam;
class CParamEditDlg;
class CSubdirectory;

// The right pane of a configuration: the parameters of the frame's current
// directory and subdirectory with their device codes, values, comments and,
// when the user asks for it, security levels. Enter or a double-click edits one.
class CParamListView : public QTreeWidget, public CView {
    Q_OBJECT

public:
    enum Column { ColId = 0, ColDescription, ColValue, ColComments, ColSecurity };

    explicit CParamListView(CConfigDocument* document, QWidget* parent = nullptr);
    ~CParamListView() override;

    QWidget* widget() override { return this; }
    void onInitialUpdate() override;
    void onUpdate(CView* sender, int hint) override;
    std::optional<quint32> selectedParameterKey() const override;
    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;

    CBrivaneDoc* core() const;
    // Rebuilds every row for a subdirectory, or for the current directory's own
    // parameters when there is none.
    void fill(CSubdirectory* sub);
    int rowCountShown() const { return topLevelItemCount(); }
    CParam* paramAt(int row) const;
    int valueRowAt(int row) const;
    // Edits a row as Enter would; true when something changed.
    bool editRow(int row);
    bool edit(CParam& p);
    void print(bool direct);

    // The right-click commands of a row (edit, copy its value, help), owned by the caller.
    QList<QAction*> contextActions(int row);

    // Runs an edit dialog; tests replace it to answer without a modal loop.
    using DialogRunner = std::function<int(CParamEditDlg&)>;
    static void setDialogRunner(DialogRunner runner);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    struct Row {
        CParam* param;
        int valueRow;
    };
    QTreeWidgetItem* makeRow(CParam& p, bool showLevel, int valueRow, const QString& table, const QString& code);
    void refreshRow(int row);
    void noteLongest(const QStringList& cells);
    void fitColumns();
    int textWidth(const QFontMetrics& fm, const QString& text);
    CChildFrame* frame() const;

    CConfigDocument* m_config;
    CDirectory* m_directory = nullptr;
    CSubdirectory* m_subdirectory = nullptr;
    int m_baseRow = 0;
    std::vector<Row> m_rows;
    std::array<QString, 5> m_longest; // per column, the longest text of the fill
    QHash<QString, int> m_widths; // measured texts in m_widthFont
    QFont m_widthFont;
};
