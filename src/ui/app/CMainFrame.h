#pragma once

#include "core/app/CAppSettings.h"
#include "ui/app/CCommandTarget.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class CCoreSession;
class CDbSQLite;
class CDocManager;
class CDocument;
class CMdiChild;
class CRibbonBar;
class CRibbonPanel;
class QAction;
class QDialog;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QTimer;

// The program's window: ribbon, tabbed documents and the three status panes. It also
// holds what the whole program shares while it runs: the copies of the user settings,
// the document kinds and the open default database.
class CMainFrame : public QMainWindow, public CCommandTarget {
    Q_OBJECT

public:
    enum Category { CategoryMain = 0, CategoryHome = 1, CategoryTerminal = 2 };
    enum Pane { PaneMain = 0, PaneState = 1, PaneLink = 2 };

    CMainFrame();
    ~CMainFrame() override;

    // The one main frame, or nullptr before it exists.
    static CMainFrame* instance();

    // Opens "DefaultTK4.dat" of the data folder and checks that it answers (five
    // tries). On failure the user is told and the program asked to quit.
    bool openDefaultDatabase();
    CDbSQLite* defaultDatabase() const;
    // Reads the default database's parameter metadata into the process-wide tables.
    void loadMetadata();

    // The program's copies of the user settings, which the core reads too.
    CAppSettings& settings() { return CAppSettings::active(); }
    void setSettings(const CAppSettings& settings) { CAppSettings::active() = settings; }

    CDocManager* docManager() const { return m_docManager; }
    CRibbonBar* ribbon() const { return m_ribbon; }
    QMdiArea* mdiArea() const { return m_mdiArea; }

    // Every action of a command (menu and ribbon entries may differ in label).
    QList<QAction*> actions(int id) const { return m_actions.values(id); }
    QAction* action(int id) const { return m_actions.value(id); }
    QList<int> commandIds() const;
    // Something that handles the application's commands (New, Open, About, help).
    void setApplicationTarget(CCommandTarget* target) { m_appTarget = target; }

    // Runs a command as the ribbon would: to the active view, its document, its
    // frame, the application and this frame. False when nobody took it or it is disabled.
    bool executeCommand(int id);
    CCmdUI queryCommand(int id);
    // Refreshes the enabled and checked state of every command and the status panes.
    void updateCommandUI();

    CMdiChild* activeChild() const;
    CDocument* activeDocument() const;

    void setStatusText(const QString& text, int pane = PaneMain);
    QString statusText(int pane) const;
    // The active document's state note as the status bar shows it; empty when hidden.
    QString statusNote() const;

    // Every configuration document updates all its views.
    void refreshConfigViews();
    // The configuration document a command acts on: the only one, the last one, the
    // only connected one, or the user's choice. nullptr when there is none or the user cancels.
    CDocument* chooseConfigDocument(bool last, bool plain);

    void setAppLook(int look);
    int appLook() const { return CAppSettings::active().applicationLook; }

    // The terminal category follows the focus: shown with a terminal view, Home with the tree.
    void showTerminalCategory();
    void showHomeCategory();
    void hideTerminalCategory();
    // The terminal's command panels: added (and the category shown) with the first
    // terminal view, taken away with the last one, which brings Home back.
    void addTerminalPanels();
    void removeTerminalPanels();
    QList<CRibbonPanel*> terminalPanels() const { return m_terminalPanels; }

    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;

    // Shows the download error log in its tab, belonging to the document it speaks of.
    void showErrorLog();
    // Tests look at the preview dialog before it runs.
    void setPrintPreviewHook(std::function<void(QDialog*)> hook) { m_previewHook = std::move(hook); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QAction* makeAction(int id, const QString& text, const QString& icon);
    void buildRibbon();
    void buildApplicationMenu();
    void buildStatusBar();
    void rebuildRecentFiles();
    void onBusyChanged(bool busy);
    void onSubWindowActivated(QMdiSubWindow* window);
    void updateTitle();
    void updateStatusPanes();
    void updateTabCloseButtons();
    void showWindowsDialog();
    void newDocumentOfTemplate(int index);
    void printPreview();
    void onLogLineAdded();
    CDocument* logDocument() const;
    QList<CCommandTarget*> routeFor(int id) const;

    std::unique_ptr<CCoreSession> m_session;
    CRibbonBar* m_ribbon = nullptr;
    QMdiArea* m_mdiArea = nullptr;
    CDocManager* m_docManager = nullptr;
    CCommandTarget* m_appTarget = nullptr;
    QMultiHash<int, QAction*> m_actions;
    QList<QAction*> m_recentActions;
    QAction* m_recentSeparator = nullptr;
    QLabel* m_panes[3] = { nullptr, nullptr, nullptr };
    QLabel* m_notePane = nullptr;
    QTimer* m_idleTimer = nullptr;
    QPointer<CDocument> m_titleDocument;
    bool m_updatingUI = false;
    bool m_logShowQueued = false;
    bool m_rewritingLog = false;
    int m_logLinesBefore = 0;
    QPointer<CDocument> m_logDocument;
    std::function<void(QDialog*)> m_previewHook;
    QList<CRibbonPanel*> m_terminalPanels;
    // The window whose texts the status bar shows.
    QPointer<QMdiSubWindow> m_statusWindow;
};
