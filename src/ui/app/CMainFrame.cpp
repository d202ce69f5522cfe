/*
 * Builds the main window (command actions, application menu, ribbon, status panes and a tabbed MDI
 * area) and routes every command through a chain of targets. Each action's trigger calls
 * executeCommand. That asks queryCommand whether the command is enabled, then offers it along
 * routeFor's list (active view, document, frame, application target, this window) until one
 * handles it. A 250 ms timer and every focus change rerun updateCommandUI, which queries each
 * command id, sets its actions' enabled and checked states and refreshes the status panes. The
 * window also keeps one global instance, follows the active document's title and state note, and
 * shows or hides the terminal ribbon panels.
 */
#include "ui/app/CMainFrame.h"

#include "core/app/CDownloadLog.h"
#include "core/app/CUserInterface.h"
#include "core/link/ConnectionState.h"
#include "core/session/CCoreSession.h"
#include "ui/app/AppIcons.h"
#include "ui/app/AppLook.h"
#include "ui/app/CBusyState.h"
#include "ui/app/CChildFrame.h"
#include "ui/app/CConfigDocumentInfo.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CDocTemplate.h"
#include "ui/app/CDocument.h"
#include "ui/app/CGeneralSettingsDlg.h"
#include "ui/app/CMdiChild.h"
#include "ui/app/CRibbonAppMenu.h"
#include "ui/app/CRibbonBar.h"
#include "ui/app/CRibbonPanel.h"
#include "ui/app/CView.h"
#include "ui/app/CWindowsDlg.h"
#include "ui/app/CommandId.h"
#include "ui/filetransfer/FileTransferCommands.h"
#include "ui/terminal/EmulatorCommands.h"
#include "ui/transfer/CErrorLogView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Set by the constructor and cleared only by that same window's destructor; instance() returns it.
CMainFrame* g_instance = nullptr;

const QString kAppTitle = QStringLiteral("Brivane for Tarnvik");

// One entry per command; the constructor turns each into a QAction through makeAction.
struct CommandDef {
    int id;
    const char* text;
    const char* icon;
};

// Label and picture of every command. The label is the ribbon's.
const CommandDef kCommands[] = {
    { ID_FILE_NEW, "&New", "new" },
    { ID_NEW_REPORT, "Report Configuration", "report" },
    { ID_NEW_TRANSLATION, "Translation", "translation" },
    { ID_NEW_EQUATIONSET, "Equation Set", "equation" },
    { ID_NEW_DRIVERDB, "Driver Database", "driverdb" },
    { ID_FILE_OPEN, "&Open...", "open" },
    { ID_FILE_SAVE, "&Save", "save" },
    { ID_FILE_SAVE_AS, "Save &As...", "saveas" },
    { ID_UPGRADEFIRMWARE, "Firmware Update...", "firmware" },
    { ID_FILE_PRINT, "&Print", "print" },
    { ID_FILE_PRINT_DIRECT, "&Quick Print", "quickprint" },
    { ID_FILE_PRINT_PREVIEW, "Print Pre&view", "printpreview" },
    { ID_FILE_PRINT_SETUP, "Print Set&up", "printsetup" },
    { ID_FILE_CLOSE, "&Close", "close" },
    { ID_APP_ABOUT, "About Brivane", "about" },
    { ID_APP_EXIT, "E&xit", "exit" },
    { ID_HELP_FINDER, "Brivane Help", "help" },
    { ID_HELP, "Help", "help" },
    { ID_CONTEXT_HELP, "Parameter Help", "help" },
    { ID_WINDOW_MANAGER, "&Windows...", "windows" },
    { ID_EDIT_PASTE, "Paste", "paste" },
    { ID_EDIT_CUT, "Cut", "cut" },
    { ID_EDIT_COPY, "Copy", "copy" },
    { ID_EDIT_FIND, "Find", "find" },
    { ID_EDIT_CLEAR, "Clear", "clear" },
    { ID_INSERT, "Insert", "insert" },
    { ID_EDIT_MOVEUP, "Move Up", "moveup" },
    { ID_EDIT_MOVEDOWN, "Move Down", "movedown" },
    { ID_EDIT_SELECT_ALL, "Select All", "selectall" },
    { ID_READALL, "Pull All From Tarnvik", "readall" },
    { ID_DUMPALL, "Push All to Tarnvik", "dumpall" },
    { ID_READSELECTED, "Pull Selected from Tarnvik", "readselected" },
    { ID_DUMPSELECTED, "Push Selected to Tarnvik", "dumpselected" },
    { ID_DOWNLOADFILE, "Download File From Tarnvik", "download" },
    { ID_UPLOADFILE, "Upload File to Tarnvik", "upload" },
    { ID_DOC_OPTIONS, "Document Options", "docoptions" },
    { ID_GENERAL_OPTS, "General Options", "generalopts" },
    { ID_RETRY_COMM, "Retry Comm", "retrycomm" },
    { ID_OFFLINE, "Go Offline", "offline" },
    { ID_EMULATOR, "Terminal Emulator", "emulator" },
    { ID_RETRIEVE_TOTS, "Retrieve Totalizers", "totals" },
    { ID_VIEW_ERRORLOG, "Download Error &Log", "errorlog" },
};

// Three spaces: the text the state and link panes show when there is nothing to report.
QString blanks() { return QStringLiteral("   "); }

} // namespace

CMainFrame::CMainFrame()
{
    g_instance = this;
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(kAppTitle);
    setWindowIcon(AppIcons::logo(64));

    // All command actions exist before the menu and ribbon are built, as both look actions up by
    // id.
    for (const CommandDef& c : kCommands)
        makeAction(c.id, QString::fromLatin1(c.text), QString::fromLatin1(c.icon));
    // Look entries carry no icon and are checkable; updateCommand checks the one equal to the
    // stored look.
    for (const auto& look : AppLook::ribbonEntries() + AppLook::otherEntries()) {
        QAction* a = makeAction(look.id, look.menuText, QString());
        a->setCheckable(true);
    }
    action(ID_FILE_NEW)->setShortcut(QKeySequence::New);
    action(ID_FILE_OPEN)->setShortcut(QKeySequence::Open);
    action(ID_FILE_SAVE)->setShortcut(QKeySequence::Save);
    action(ID_FILE_PRINT)->setShortcut(QKeySequence::Print);
    action(ID_HELP)->setShortcut(QKeySequence::HelpContents);
    action(ID_CONTEXT_HELP)->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    // Added to the window itself so these shortcuts fire whichever child has the focus.
    for (int id : { ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT, ID_HELP, ID_CONTEXT_HELP })
        addAction(action(id));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_ribbon = new CRibbonBar(central);
    layout->addWidget(m_ribbon);
    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setViewMode(QMdiArea::TabbedView);
    m_mdiArea->setDocumentMode(true);
    m_mdiArea->setTabsClosable(true);
    m_mdiArea->setTabsMovable(true);
    m_mdiArea->setTabShape(QTabWidget::Rounded);
    // Tabs keep their text width instead of stretching across the whole bar.
    if (auto* tabs = m_mdiArea->findChild<QTabBar*>())
        tabs->setExpanding(false);
    layout->addWidget(m_mdiArea, 1);
    setCentralWidget(central);

    m_docManager = new CDocManager(m_mdiArea, this);
    // The manager opens documents into the MDI area; each change of its recent list rebuilds the
    // menu entries.
    connect(m_docManager, &CDocManager::recentFilesChanged, this, &CMainFrame::rebuildRecentFiles);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::onSubWindowActivated);

    buildApplicationMenu();
    buildRibbon();
    buildStatusBar();

    setAcceptDrops(true);
    // Busy changes turn drops off or on and refresh the commands.
    connect(&CBusyState::instance(), &CBusyState::busyChanged, this, &CMainFrame::onBusyChanged);

    // The application button is the File menu, and opens with its usual key.
    auto* fileMenuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F), this);
    fileMenuKey->setObjectName(QStringLiteral("fileMenuShortcut"));
    connect(fileMenuKey, &QShortcut::activated, m_ribbon, &CRibbonBar::popupApplicationMenu);

    // A refused online edit writes its line outside any transfer; nobody would see it.
    connect(&CDownloadLog::instance(), &CDownloadLog::lineAdded, this, &CMainFrame::onLogLineAdded);

    // Commands refresh when the program is idle, as their state depends on the focus,
    // the selection and the connection.
    m_idleTimer = new QTimer(this);
    m_idleTimer->setInterval(250);
    connect(m_idleTimer, &QTimer::timeout, this, &CMainFrame::updateCommandUI);
    m_idleTimer->start();
    connect(
        qApp, &QApplication::focusChanged, this, [this] { QTimer::singleShot(0, this, &CMainFrame::updateCommandUI); });
    resize(1180, 760);
    // One refresh at once, so the first paint shows the right enabled states instead of waiting
    // for the first tick.
    updateCommandUI();
}

CMainFrame::~CMainFrame()
{
    // Nothing may reach this frame's handlers while its widgets are torn down.
    m_idleTimer->stop();
    disconnect(m_mdiArea, nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(&CBusyState::instance(), nullptr, this, nullptr);
    disconnect(&CDownloadLog::instance(), nullptr, this, nullptr);
    // The frames (and so the views) go before their documents, the documents before
    // the frame's own state.
    for (QMdiSubWindow* w : m_mdiArea->subWindowList())
        delete w;
    // Deletes any CMdiChild still found under the area after the sub-windows have gone.
    qDeleteAll(m_mdiArea->findChildren<CMdiChild*>());
    delete m_docManager;
    m_docManager = nullptr;
    // Clears the global pointer only if it still names this window.
    if (g_instance == this)
        g_instance = nullptr;
}

CMainFrame* CMainFrame::instance() { return g_instance; }

QAction* CMainFrame::makeAction(int id, const QString& text, const QString& icon)
{
    auto* a = new QAction(text, this);
    // The object name is "command:" followed by the id, so an action can be looked up by name.
    a->setObjectName(QStringLiteral("command:%1").arg(id));
    a->setData(id);
    if (!icon.isEmpty())
        a->setIcon(AppIcons::icon(icon));
    // The tooltip is the label without mnemonic markers: "&Open..." becomes "Open...".
    a->setToolTip(QString(text).remove(QLatin1Char('&')));
    connect(a, &QAction::triggered, this, [this, id] { executeCommand(id); });
    // m_actions can hold several actions under one id (ID_FILE_NEW gets two). insert adds rather
    // than replaces, and updateCommandUI sets all of them.
    m_actions.insert(id, a);
    return a;
}

QList<int> CMainFrame::commandIds() const
{
    // uniqueKeys drops the repeats of ids that have several actions; the sort gives an ascending
    // order.
    QList<int> ids = m_actions.uniqueKeys();
    std::sort(ids.begin(), ids.end());
    return ids;
}

void CMainFrame::buildApplicationMenu()
{
    CRibbonAppMenu* menu = m_ribbon->applicationMenu();
    // "New" is a split entry: clicking it makes a configuration, its list offers every kind.
    QMenu* newMenu = menu->addSplitMenu(action(ID_FILE_NEW));
    newMenu->setObjectName(QStringLiteral("newMenu"));
    // A second action under ID_FILE_NEW, so the list's first entry runs the same command as
    // clicking New.
    QAction* config = makeAction(ID_FILE_NEW, QStringLiteral("Brivane Config File"), QStringLiteral("new"));
    newMenu->addAction(config);
    newMenu->addAction(action(ID_NEW_REPORT));
    newMenu->addAction(action(ID_NEW_TRANSLATION));
    newMenu->addAction(action(ID_NEW_EQUATIONSET));
    newMenu->addAction(action(ID_NEW_DRIVERDB));
    menu->addAction(action(ID_FILE_OPEN));
    menu->addAction(action(ID_FILE_SAVE));
    menu->addAction(action(ID_FILE_SAVE_AS));
    menu->addSeparator();
    menu->addAction(action(ID_UPGRADEFIRMWARE));
    QMenu* printMenu = menu->addSplitMenu(action(ID_FILE_PRINT));
    printMenu->setObjectName(QStringLiteral("printMenu"));
    printMenu->addAction(action(ID_FILE_PRINT));
    printMenu->addAction(action(ID_FILE_PRINT_DIRECT));
    printMenu->addAction(action(ID_FILE_PRINT_PREVIEW));
    printMenu->addAction(action(ID_FILE_PRINT_SETUP));
    menu->addAction(action(ID_FILE_CLOSE));
    menu->addSeparator();
    QMenu* styles = menu->addMenu(AppIcons::icon(QStringLiteral("style")), QStringLiteral("St&yle"));
    styles->setObjectName(QStringLiteral("styleMenu"));
    for (const auto& look : AppLook::ribbonEntries())
        styles->addAction(action(look.id));
    styles->addSeparator();
    for (const auto& look : AppLook::otherEntries())
        styles->addAction(action(look.id));
    menu->addAction(action(ID_WINDOW_MANAGER));
    menu->addAction(action(ID_VIEW_ERRORLOG));
    menu->addAction(action(ID_HELP_FINDER));
    menu->addAction(action(ID_APP_ABOUT));
    // Kept so rebuildRecentFiles can hide the heading when the list is empty.
    m_recentSeparator = menu->addSection(QStringLiteral("Recent Documents"));
    for (int i = 0; i < CDocManager::kRecentFiles; ++i) {
        // One hidden slot per possible recent file, with ids counting up from ID_FILE_MRU_FILE1;
        // rebuildRecentFiles fills and shows them.
        QAction* a = makeAction(ID_FILE_MRU_FILE1 + i, QString(), QString());
        a->setVisible(false);
        menu->addAction(a);
        m_recentActions << a;
    }
    menu->addSeparator();
    menu->addAction(action(ID_APP_EXIT));
    // Fills the slots from the current list straight away.
    rebuildRecentFiles();
}

void CMainFrame::rebuildRecentFiles()
{
    const QStringList files = m_docManager->recentFiles();
    for (int i = 0; i < m_recentActions.size(); ++i) {
        QAction* a = m_recentActions.at(i);
        if (i < files.size()) {
            // Slot i shows its number and file name: index 0 with "C:/cfg/plant.cfg" gives "&1
            // plant.cfg". The full path, in native form, goes to the tooltip.
            a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(files.at(i)).fileName()));
            a->setToolTip(QDir::toNativeSeparators(files.at(i)));
            a->setVisible(true);
        } else {
            // Slots beyond the list's length are hidden, not removed, so the number of slots stays
            // fixed.
            a->setVisible(false);
        }
    }
    m_recentSeparator->setVisible(!files.isEmpty());
}

void CMainFrame::buildRibbon()
{
    const int home = m_ribbon->addCategory(QStringLiteral("Home"));
    CRibbonPanel* edit = m_ribbon->addPanel(home, QStringLiteral("Edit Options"));
    edit->addLargeButton(action(ID_EDIT_PASTE));
    edit->addSmallButton(action(ID_EDIT_CUT));
    edit->addSmallButton(action(ID_EDIT_COPY));
    edit->addSmallButton(action(ID_EDIT_CLEAR));
    edit->addLargeButton(action(ID_EDIT_FIND));
    edit->addSmallButton(action(ID_INSERT));
    edit->addSmallButton(action(ID_EDIT_MOVEUP));
    edit->addSmallButton(action(ID_EDIT_MOVEDOWN));

    CRibbonPanel* transfer
        = m_ribbon->addPanel(home, QStringLiteral("Import/Export configurations to/from the Tarnvik"));
    transfer->addLargeButton(action(ID_READALL));
    transfer->addLargeButton(action(ID_DUMPALL));
    transfer->addLargeButton(action(ID_READSELECTED));
    transfer->addLargeButton(action(ID_DUMPSELECTED));

    CRibbonPanel* files = m_ribbon->addPanel(home, QStringLiteral("Upload/Download Files"));
    files->addLargeButton(action(ID_DOWNLOADFILE));
    files->addLargeButton(action(ID_UPLOADFILE));

    CRibbonPanel* tools = m_ribbon->addPanel(home, QStringLiteral("Tools and Options"));
    tools->addLargeButton(action(ID_DOC_OPTIONS));
    tools->addLargeButton(action(ID_GENERAL_OPTS));
    tools->addSmallButton(action(ID_RETRY_COMM));
    tools->addSmallButton(action(ID_OFFLINE));
    tools->addLargeButton(action(ID_EMULATOR));
    tools->addLargeButton(action(ID_RETRIEVE_TOTS));

    const int terminal = m_ribbon->addCategory(QStringLiteral("Terminal Emulator"));
    CRibbonPanel* clip = m_ribbon->addPanel(terminal, QStringLiteral("Clipboard"));
    clip->setProperty("keytip", QStringLiteral("D"));
    // The same paste, cut and copy actions as on the Home panel, so both sets of buttons share one
    // enabled state. The "keytip" properties carry their key letters.
    clip->addLargeButton(action(ID_EDIT_PASTE))->setProperty("keytip", QStringLiteral("V"));
    clip->addSmallButton(action(ID_EDIT_CUT))->setProperty("keytip", QStringLiteral("X"));
    clip->addSmallButton(action(ID_EDIT_COPY))->setProperty("keytip", QStringLiteral("C"));
    clip->addSmallButton(action(ID_EDIT_SELECT_ALL));

    m_ribbon->addCornerAction(action(ID_HELP_FINDER));
    m_ribbon->setActiveCategory(home);
}

void CMainFrame::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    const QFontMetrics fm(bar->font());
    auto pane = [bar](const QString& name, const QString& text) {
        auto* label = new QLabel(text, bar);
        label->setObjectName(name);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    m_panes[PaneMain] = pane(QStringLiteral("pane120"), QStringLiteral("Brivane Ready"));
    m_panes[PaneMain]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_panes[PaneMain]->setFrameShape(QFrame::NoFrame);
    // Starts with the offline text; updateStatusPanes replaces it from the active document.
    m_panes[PaneState] = pane(QStringLiteral("pane121"), connectionStateText(ConnectionState::Offline));
    m_panes[PaneLink] = pane(QStringLiteral("pane122"), QStringLiteral("No Comm"));
    // Two average character widths of room are added to each fixed-width pane.
    const int margin = 2 * fm.averageCharWidth();
    // The report editor shows its cursor in the same pane.
    m_panes[PaneState]->setFixedWidth(qMax(fm.horizontalAdvance(QStringLiteral("** Read Only **")),
                                          fm.horizontalAdvance(QStringLiteral("Line: 000  Col: 000")))
        + margin);
    // Fixed to the width of the longest link description sample plus the margin.
    m_panes[PaneLink]->setFixedWidth(fm.horizontalAdvance(QStringLiteral("TCP/IP: 888.888.888.888/8888")) + margin);
    // What the active document's state note says ("Partly pulled"), only while it says anything.
    m_notePane = pane(QStringLiteral("paneNote"), QString());
    m_notePane->setStyleSheet(QStringLiteral("color: #b02a20; font-weight: bold; padding: 0 6px;"));
    m_notePane->hide();
    // Only the main pane stretches. The permanent panes stay on the right, with the note pane left
    // of the other two.
    bar->addWidget(m_panes[PaneMain], 1);
    bar->addPermanentWidget(m_notePane);
    bar->addPermanentWidget(m_panes[PaneState]);
    bar->addPermanentWidget(m_panes[PaneLink]);
}

bool CMainFrame::openDefaultDatabase()
{
    // The session is made on first use and kept for later calls.
    if (!m_session)
        m_session = std::make_unique<CCoreSession>();
    if (m_session->openDefaultDatabase())
        return true;
    // The quit is queued, so it takes effect once the event loop runs, even when this is called
    // before exec(); the caller still gets false.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return false;
}

// Null until openDefaultDatabase has made a session.
CDbSQLite* CMainFrame::defaultDatabase() const { return m_session ? m_session->defaultDb() : nullptr; }

void CMainFrame::loadMetadata()
{
    // Does nothing before a session exists.
    if (m_session)
        m_session->loadMetadata();
}

CMdiChild* CMainFrame::activeChild() const
{
    QMdiSubWindow* w = m_mdiArea->activeSubWindow();
    if (!w) {
        // Between two activations (e.g. while a dialog has the focus) keep the current tab.
        w = m_mdiArea->currentSubWindow();
    }
    auto* child = qobject_cast<CMdiChild*>(w);
    // A frame on its way out, or one whose document is closing, takes no more
    // commands: its views may show a model that is about to go.
    if (child && (child->isClosing() || (child->document() && child->document()->isClosing())))
        return nullptr;
    return child;
}

CDocument* CMainFrame::activeDocument() const
{
    CMdiChild* child = activeChild();
    return child ? child->document() : nullptr;
}

QList<CCommandTarget*> CMainFrame::routeFor(int) const
{
    // The order decides who wins. The first target whose handler claims an id ends the walk, so a
    // view overrides its document and the document overrides its frame.
    QList<CCommandTarget*> route;
    if (CMdiChild* child = activeChild()) {
        if (CView* view = child->activeView())
            route << view;
        if (CDocument* doc = child->document())
            route << doc;
        route << child;
        if (m_appTarget)
            route << m_appTarget;
        route << const_cast<CMainFrame*>(this);
    } else {
        route << const_cast<CMainFrame*>(this);
        if (m_appTarget)
            route << m_appTarget;
    }
    return route;
}

CCmdUI CMainFrame::queryCommand(int id)
{
    CCmdUI ui;
    ui.id = id;
    // Preview works for whatever the active frame prints, whichever view has the focus.
    if (id == ID_FILE_PRINT_PREVIEW) {
        CMdiChild* child = activeChild();
        // Preview needs an active frame that can print, and no running operation.
        ui.enable(!CBusyState::isBusy() && child && child->canPrint());
        return ui;
    }
    // The walk stops at the first target that claims the id; an id no target claims keeps the
    // state CCmdUI starts with.
    const QList<CCommandTarget*> route = routeFor(id);
    for (CCommandTarget* target : route) {
        if (target->updateCommand(ui))
            break;
    }
    // Nothing starts while an operation runs.
    if (CBusyState::isBusy())
        ui.enabled = false;
    return ui;
}

bool CMainFrame::executeCommand(int id)
{
    // A command its route shows as disabled is refused here too, so shortcuts and stale buttons
    // cannot run it.
    if (!queryCommand(id).enabled)
        return false;
    if (id == ID_FILE_PRINT_PREVIEW) {
        printPreview();
        return true;
    }
    const QList<CCommandTarget*> route = routeFor(id);
    for (CCommandTarget* target : route) {
        if (target->onCommand(id)) {
            // Queued so the buttons reflect the command's effect after it has returned.
            QTimer::singleShot(0, this, &CMainFrame::updateCommandUI);
            return true;
        }
    }
    return false;
}

void CMainFrame::updateCommandUI()
{
    // Keeps a second pass from starting inside one that is running.
    if (m_updatingUI)
        return;
    m_updatingUI = true;
    // Each id is queried once, and the result goes to every action registered under it.
    for (int id : m_actions.uniqueKeys()) {
        const CCmdUI ui = queryCommand(id);
        for (QAction* a : m_actions.values(id)) {
            a->setEnabled(ui.enabled);
            // Only checkable actions take the checked state, so plain commands never show a check.
            if (a->isCheckable())
                a->setChecked(ui.checked);
        }
    }
    updateStatusPanes();
    m_updatingUI = false;
}

bool CMainFrame::updateCommand(CCmdUI& ui)
{
    const int id = ui.id;
    // Every look id is enabled; only the one equal to the stored look is checked.
    if (AppLook::isValid(id)) {
        ui.enable();
        ui.setCheck(id == settings().applicationLook);
        return true;
    }
    switch (id) {
    case ID_NEW_REPORT:
    case ID_NEW_TRANSLATION:
    case ID_NEW_EQUATIONSET:
    case ID_NEW_DRIVERDB: {
        // Each new-document id picks a fixed template index, the same one onCommand passes to
        // newDocumentOfTemplate. The command is enabled only when that template exists and can
        // make documents.
        const int index = id == ID_NEW_REPORT ? 5 : id == ID_NEW_TRANSLATION ? 9 : id == ID_NEW_EQUATIONSET ? 7 : 11;
        CDocTemplate* t = m_docManager->docTemplate(index);
        ui.enable(t && t->canCreateDocuments());
        return true;
    }
    case ID_UPGRADEFIRMWARE: {
        // Enabled only when the active document is a configuration and is connected.
        auto* info = dynamic_cast<CConfigDocumentInfo*>(activeDocument());
        ui.enable(info && info->isConnected());
        return true;
    }
    case ID_HELP_FINDER:
    case ID_HELP:
    case ID_CONTEXT_HELP:
    case ID_GENERAL_OPTS:
    case ID_APP_EXIT:
    case ID_WINDOW_MANAGER:
    case ID_VIEW_ERRORLOG:
        ui.enable();
        return true;
    // Any other id is left to the later targets in the route.
    default:
        return false;
    }
}

bool CMainFrame::onCommand(int id)
{
    if (AppLook::isValid(id)) {
        setAppLook(id);
        return true;
    }
    switch (id) {
    case ID_NEW_REPORT:
        newDocumentOfTemplate(5);
        return true;
    case ID_NEW_TRANSLATION:
        newDocumentOfTemplate(9);
        return true;
    case ID_NEW_EQUATIONSET:
        newDocumentOfTemplate(7);
        return true;
    case ID_NEW_DRIVERDB:
        newDocumentOfTemplate(11);
        return true;
    case ID_GENERAL_OPTS: {
        bool showSecLvlChanged = false;
        // Views are redrawn only when OK was pressed and the security-level option changed.
        if (CGeneralSettingsDlg::edit(settings(), this, &showSecLvlChanged) && showSecLvlChanged)
            refreshConfigViews();
        return true;
    }
    case ID_UPGRADEFIRMWARE:
        // With no active document nothing happens, yet the command still counts as handled.
        if (CDocument* doc = activeDocument())
            FileTransferCommands::upgradeFirmware(*doc);
        return true;
    case ID_APP_EXIT:
        close();
        return true;
    case ID_WINDOW_MANAGER:
        showWindowsDialog();
        return true;
    case ID_VIEW_ERRORLOG:
        showErrorLog();
        return true;
    default:
        return false;
    }
}

CDocument* CMainFrame::logDocument() const
{
    // The log speaks of the document whose title it carries.
    const QString& title = CDownloadLog::instance().documentTitle();
    // An empty log title names no document.
    if (title.isEmpty())
        return nullptr;
    for (CDocument* doc : m_docManager->documents()) {
        // Returns the first open configuration document with exactly that title; closing documents
        // and other kinds are skipped.
        if (doc->title() == title && !doc->isClosing() && dynamic_cast<CConfigDocumentInfo*>(doc))
            return doc;
    }
    return nullptr;
}

void CMainFrame::showErrorLog()
{
    // The view gets the matching document, or null when none matches.
    CErrorLogView::show(m_mdiArea, logDocument());
    updateTitle();
    updateCommandUI();
}

void CMainFrame::onLogLineAdded()
{
    // Transfers show the log themselves when they end.
    if (CBusyState::isBusy() || m_rewritingLog)
        return;
    // m_rewritingLog is set while the deferred step below re-adds lines, so those adds do not
    // queue another show. Only an active configuration document takes the line.
    CDocument* doc = activeDocument();
    if (!doc || !dynamic_cast<CConfigDocumentInfo*>(doc))
        return;
    // A show already queued will pick up this line too, so only the first line of a burst records
    // where it starts.
    if (m_logShowQueued)
        return;
    // Outside a transfer the line comes from an edit in the active configuration.
    m_logDocument = doc;
    // Index of the line just added: a log of 11 lines gives 10, the first line this edit wrote.
    m_logLinesBefore = int(CDownloadLog::instance().lines().size()) - 1;
    m_logShowQueued = true;
    // After the edit has finished with its dialog and list.
    QTimer::singleShot(0, this, [this] {
        m_logShowQueued = false;
        CDocument* logDoc = m_logDocument;
        CDownloadLog& log = CDownloadLog::instance();
        // When the log already carries this document's title, it is shown as it is.
        if (logDoc && log.documentTitle() != logDoc->title()) {
            // Lines before belong to another document's transfer: the log starts afresh.
            const bool another = !log.documentTitle().isEmpty();
            // Example: ten lines from document "A", then the new line at index 10, written by an
            // edit in "B". The log is cleared, titled "B", and gets back only the lines from index
            // 10 on. With an empty title nothing is cleared and only the title is set.
            const QStringList fresh = log.lines().mid(m_logLinesBefore);
            // Set around the clear and the re-adds so onLogLineAdded ignores the lines this step
            // writes itself.
            m_rewritingLog = true;
            if (another)
                log.clear();
            log.setDocumentTitle(logDoc->title());
            if (another) {
                for (const QString& line : fresh)
                    log.add(line);
            }
            m_rewritingLog = false;
        }
        showErrorLog();
    });
}

void CMainFrame::printPreview()
{
    CMdiChild* child = activeChild();
    if (!child || !child->canPrint())
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The print job takes the document's title as its name when the frame has a document.
    if (CDocument* doc = child->document())
        printer.setDocName(doc->title());
    QPrintPreviewDialog dlg(&printer, this);
    dlg.setObjectName(QStringLiteral("printPreview"));
    dlg.setWindowTitle(QStringLiteral("Print Preview"));
    // The guarded pointer turns a paint request into nothing if the frame is destroyed while the
    // preview is open.
    const QPointer<CMdiChild> target(child);
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [target](QPrinter* p) {
        if (target)
            target->printTo(*p);
    });
    // The hook, when set, gets the dialog before it runs.
    if (m_previewHook)
        m_previewHook(&dlg);
    dlg.exec();
}

void CMainFrame::newDocumentOfTemplate(int index)
{
    // An index with no template does nothing.
    if (CDocTemplate* t = m_docManager->docTemplate(index))
        m_docManager->newDocument(t);
}

void CMainFrame::showWindowsDialog()
{
    CWindowsDlg dlg(m_mdiArea, this);
    dlg.exec();
}

void CMainFrame::setStatusText(const QString& text, int pane)
{
    // Only the three fixed panes can be reached here. The note pane and any other index are
    // ignored, and statusText returns an empty string for them.
    if (pane < PaneMain || pane > PaneLink)
        return;
    m_panes[pane]->setText(text);
    // repaint draws at once instead of waiting for the event loop, so the text shows even while a
    // long operation blocks it.
    m_panes[pane]->repaint();
}

QString CMainFrame::statusText(int pane) const
{
    if (pane < PaneMain || pane > PaneLink)
        return QString();
    return m_panes[pane]->text();
}

// A hidden note pane reads as empty, whatever text it still holds.
QString CMainFrame::statusNote() const { return m_notePane->isHidden() ? QString() : m_notePane->text(); }

void CMainFrame::updateStatusPanes()
{
    CMdiChild* child = activeChild();
    CDocument* doc = child ? child->document() : nullptr;
    const QString note = doc ? doc->stateNote() : QString();
    // The first letter is raised, so "partly pulled" shows as "Partly pulled"; the pane is hidden
    // while the note is empty.
    m_notePane->setText(note.isEmpty() ? QString() : note.left(1).toUpper() + note.mid(1));
    m_notePane->setVisible(!note.isEmpty());
    // With no active document, both side panes show blanks.
    if (!doc) {
        m_panes[PaneState]->setText(blanks());
        m_panes[PaneLink]->setText(blanks());
        return;
    }
    if (auto* config = dynamic_cast<CConfigDocumentInfo*>(doc)) {
        m_panes[PaneState]->setText(config->connectionStateText());
        // The link pane is written only for a document whose serial port is not -1 and that has a
        // link.
        if (config->serialPort() != -1 && config->hasLink())
            m_panes[PaneLink]->setText(config->linkDescription());
    }
}

void CMainFrame::refreshConfigViews()
{
    // Template index 0 holds the documents refreshed here; each one redraws all its views with no
    // sender and hint 0.
    if (CDocTemplate* t = m_docManager->docTemplate(0)) {
        for (CDocument* doc : t->documents())
            doc->updateAllViews();
    }
}

CDocument* CMainFrame::chooseConfigDocument(bool last, bool plain)
{
    // Picks the configuration document a command should act on, from template index 0; with none
    // there the result is null.
    CDocTemplate* t = m_docManager->docTemplate(0);
    if (!t || t->documents().isEmpty())
        return nullptr;
    const QList<CDocument*> docs = t->documents();
    // A single document is returned whatever its state; with several, last returns the last-listed
    // one without asking.
    if (docs.size() == 1)
        return docs.first();
    if (last)
        return docs.last();
    // Only connected configurations are offered. A serial port of 0, or plain, gives "title
    // (host)"; otherwise the entry reads "title (ComN,  Addr M)".
    QStringList entries;
    QList<CDocument*> connected;
    for (CDocument* doc : docs) {
        auto* config = dynamic_cast<CConfigDocumentInfo*>(doc);
        if (!config || !config->isConnected())
            continue;
        if (config->serialPort() == 0 || plain)
            entries << QStringLiteral("%1 (%2)").arg(doc->title(), config->hostText());
        else
            entries << QStringLiteral("%1 (Com%2,  Addr %3)")
                           .arg(doc->title())
                           .arg(config->serialPort())
                           .arg(config->deviceAddress());
        connected << doc;
    }
    // One connected document is returned without a question; none gives null.
    if (connected.size() == 1)
        return connected.first();
    if (connected.isEmpty())
        return nullptr;
    const int chosen = CUserInterface::current().chooseEntry(QStringLiteral("Select a Configuration"), entries);
    // Any answer outside the list, such as a negative one, gives null.
    if (chosen < 0 || chosen >= connected.size())
        return nullptr;
    return connected.at(chosen);
}

void CMainFrame::setAppLook(int look)
{
    // Stores what AppLook::apply returns, gives it to the ribbon and saves it; the refresh then
    // moves the check mark.
    settings().applicationLook = AppLook::apply(look);
    m_ribbon->setLook(settings().applicationLook);
    settings().saveApplicationLook();
    updateCommandUI();
    update();
}

namespace {

// Showing or hiding a tab does not ask the layout for the bar's new width.
void refitCategoryTabs(CRibbonBar* ribbon)
{
    // Looks up the category tab bar by object name and does nothing when it is not found.
    if (auto* tabs = ribbon->findChild<QTabBar*>(QStringLiteral("ribbonTabs")))
        tabs->updateGeometry();
}

} // namespace

void CMainFrame::showTerminalCategory()
{
    // The terminal tab is shown, the bar refitted, and the tab then made current.
    m_ribbon->setCategoryVisible(CategoryTerminal, true);
    refitCategoryTabs(m_ribbon);
    m_ribbon->setActiveCategory(CategoryTerminal);
}

void CMainFrame::showHomeCategory()
{
    m_ribbon->setCategoryVisible(CategoryHome, true);
    m_ribbon->setActiveCategory(CategoryHome);
}

void CMainFrame::hideTerminalCategory()
{
    m_ribbon->setCategoryVisible(CategoryTerminal, false);
    refitCategoryTabs(m_ribbon);
    // Home becomes current once the terminal tab is hidden.
    m_ribbon->setActiveCategory(CategoryHome);
}

void CMainFrame::addTerminalPanels()
{
    // Panels and their actions are built only on the first call; later calls only show them again.
    if (m_terminalPanels.isEmpty()) {
        for (const EmulatorCommands::Panel& p : EmulatorCommands::panels()) {
            // Panels are added in table order, so a command's panel number indexes
            // m_terminalPanels.
            CRibbonPanel* panel = m_ribbon->addPanel(CategoryTerminal, QString::fromLatin1(p.name));
            panel->setProperty("keytip", QString::fromLatin1(p.keytip));
            m_terminalPanels << panel;
        }
        for (const EmulatorCommands::Command& c : EmulatorCommands::commands()) {
            // Text only: the two letters are what an engineer looks for.
            QAction* a = makeAction(c.id, QString::fromLatin1(c.mnemonic), QString());
            const QString description
                = QString::fromLatin1(c.description).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            // The title above the argument forms; the table keeps a tooltip from wrapping every few words.
            a->setToolTip(QStringLiteral("<b>%1</b><table width=\"440\"><tr><td>%2</td></tr></table>")
                              .arg(QString::fromLatin1(c.title).toHtmlEscaped(),
                                  description.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"))));
            a->setWhatsThis(description);
            // The status tip is only the description's first line.
            a->setStatusTip(description.section(QLatin1Char('\n'), 0, 0));
            a->setProperty("keytip", QString::fromLatin1(c.mnemonic));
            m_terminalPanels.at(c.panel)->addSmallButton(a);
        }
    }
    // The bar cannot take panels out again: they wait hidden for the next terminal.
    for (CRibbonPanel* panel : std::as_const(m_terminalPanels))
        panel->show();
    showTerminalCategory();
    // Refitted after the panels are shown, so the bar lays them out.
    m_ribbon->fitPanels();
    updateCommandUI();
}

void CMainFrame::removeTerminalPanels()
{
    for (CRibbonPanel* panel : std::as_const(m_terminalPanels))
        panel->hide();
    hideTerminalCategory();
    // Leaves Home visible and current.
    showHomeCategory();
}

void CMainFrame::onBusyChanged(bool busy)
{
    // Files cannot be dropped while an operation runs.
    setAcceptDrops(!busy);
    updateCommandUI();
}

void CMainFrame::onSubWindowActivated(QMdiSubWindow* window)
{
    // Tabs fill the area. The area restores a window to its normal size when the
    // tab before it closed while the main window was inactive (a save question).
    if (window && m_mdiArea->viewMode() == QMdiArea::TabbedView && !window->isMaximized())
        window->showMaximized();
    // Another window's texts say nothing of this one: the editors' panes ("12 cards",
    // "Line: 003  Col: 010") start afresh when the user turns to another tab. A
    // configuration's panes follow at the next refresh.
    if (window && window != m_statusWindow) {
        // The last window the panes were reset for; turning back to the same window keeps its
        // texts.
        m_statusWindow = window;
        setStatusText(QStringLiteral("Brivane Ready"), PaneMain);
        setStatusText(blanks(), PaneState);
        setStatusText(blanks(), PaneLink);
    }
    updateTitle();
    updateTabCloseButtons();
    updateCommandUI();
}

void CMainFrame::updateTitle()
{
    CDocument* doc = activeDocument();
    // "[*]" shows as an asterisk while the document has unsaved changes.
    QString title = kAppTitle;
    if (doc) {
        // With a note, a title "plant.cfg" and the note "partly pulled" give "plant.cfg (partly
        // pulled)[*] - " followed by the application title.
        const QString note = doc->stateNote().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(doc->stateNote());
        title = doc->title() + note + QStringLiteral("[*] - ") + kAppTitle;
    }
    setWindowTitle(title);
    setWindowModified(doc && doc->isModified());
    // Signals follow only the active document: the previous one is disconnected, and the new one's
    // title and modified changes rerun this method.
    if (m_titleDocument != doc) {
        if (m_titleDocument)
            disconnect(m_titleDocument, nullptr, this, nullptr);
        m_titleDocument = doc;
        if (doc) {
            connect(doc, &CDocument::titleChanged, this, &CMainFrame::updateTitle);
            connect(doc, &CDocument::modifiedChanged, this, &CMainFrame::updateTitle);
        }
    }
}

void CMainFrame::updateTabCloseButtons()
{
    // Only the active tab offers its close button.
    auto* tabs = m_mdiArea->findChild<QTabBar*>();
    if (!tabs)
        return;
    for (int i = 0; i < tabs->count(); ++i) {
        // Both sides are checked, as the style decides which side holds the button.
        for (auto side : { QTabBar::LeftSide, QTabBar::RightSide }) {
            if (QWidget* button = tabs->tabButton(i, side))
                button->setVisible(i == tabs->currentIndex());
        }
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Closing is refused while a running operation forbids it or when a save question is
    // cancelled.
    if (!CBusyState::mayClose() || !m_docManager->saveAllModified()) {
        event->ignore();
        return;
    }
    // Documents are closed only after every save question has been answered.
    m_docManager->closeAllDocuments();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag is taken only when it carries URLs and nothing is running.
    if (!CBusyState::isBusy() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    // The window is activated so the opened documents come up in front.
    activateWindow();
    for (const QUrl& url : urls) {
        // Non-local URLs are skipped; each local file goes to the document manager in the order
        // dropped.
        if (url.isLocalFile())
            m_docManager->openDocumentFile(url.toLocalFile());
    }
}

void CMainFrame::changeEvent(QEvent* event)
{
    // On a palette or style change the stored look is applied to the ribbon again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        m_ribbon->setLook(settings().applicationLook);
    QMainWindow::changeEvent(event);
}
