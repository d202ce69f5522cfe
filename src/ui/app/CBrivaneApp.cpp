#include "ui/app/CBrivaneApp.h"

#include "core/app/CCommLog.h"
#include "core/app/CCommandLine.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/link/CSerialPortTable.h"
#include "core/model/CMetadata.h"
#include "core/report/CReportCatalogue.h"
#include "core/terminal/CTerminalEngine.h"
#include "ui/app/AppLook.h"
#include "ui/app/CAboutDlg.h"
#include "ui/app/CBusyState.h"
#include "ui/app/CChildFrame.h"
#include "ui/app/CConfigDocumentInfo.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CDocTemplate.h"
#include "ui/app/CDocument.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CMdiChild.h"
#include "ui/app/CRibbonBar.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/driverdb/DriverDbTemplates.h"
#include "ui/editing/CDirectoryView.h"
#include "ui/editing/CParamListView.h"
#include "ui/equation/EquationTemplates.h"
#include "ui/link/CCommSetupDlg.h"
#include "ui/report/ReportTemplates.h"
#include "ui/terminal/CEmulatorFrame.h"
#include "ui/terminal/CEmulatorView.h"
#include "ui/translation/TranslationTemplates.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>
#include <QTimer>

#include <cstdio>

namespace {

CBrivaneApp* g_app = nullptr;

struct TemplateDef {
    int resourceId;
    const char* docString; // the seven fields, '\n'-separated; empty for frames the user never opens
    const char* kindName;
};

// The thirteen document kinds, in registration order (the frame keeps this order).
const TemplateDef kTemplates[] = {
    { 5, "\nTK4ConfigFile\nTK4Configuration\nBrivaneIV Files (*.TK4)\n.TK4;.TK4\nBrivane.Document.1\nBrivane Document",
        "Configuration" },
    { 6, "\nT3XConfigFile\n\nBrivaneIII Config File (*.T3X)\n.T3X;.TK4\nBrivane.Document.2\nBrivane Document",
        "BrivaneIII configuration" },
    { 11, "", "Terminal" },
    { 10, "", "Download error log" },
    { 20, "", "Totalizers" },
    { 7, "\nReport\n\nReport File (*.tk4rep)\n.tk4rep\nReport.Document.3\nBrivane Report File", "Report" },
    { 18, "\nReport\n\nReport File (*.RPX)\n.RPX\nReport.Document.3\nBrivane Report File", "BrivaneIII report" },
    { 14, "\nEquation\n\nEquation File (*.tk4equ)\n.tk4equ\nEquation.Document.4\nBrivane Equation File", "Equation" },
    { 17, "\nEquation\n\nEquation File (*.EQX)\n.EQX\nEquation.Document.4\nBrivane Equation File",
        "BrivaneIII equation" },
    { 9, "\nLang\n\nTranslation File (*.tk4lang)\n.tk4lang\nTranslation.Document.5\nBrivane Translation File",
        "Translation" },
    { 15, "\nLang\n\nTranslation File (*.LGX)\n.LGX\nTranslation.Document.5\nBrivane Translation File",
        "BrivaneIII translation" },
    { 12, "\nDDB\n\nDriverDB File (*.tk4ddb)\n.tk4ddb\nDriverDB.Document.6\nBrivane DriverDB File", "Driver database" },
    { 16, "\nDDB\n\nBrivaneIII DriverDB File (*.3DB)\n.3DB\nDriverDB.Document.6\nBrivane DriverDB File",
        "BrivaneIII driver database" },
};

void writeStdout(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

CBrivaneApp::CBrivaneApp(const QStringList& arguments, QObject* parent)
    : QObject(parent)
    , m_arguments(arguments)
    , m_startup(arguments)
{
    g_app = this;
}

CBrivaneApp::~CBrivaneApp()
{
    CBrivaneDoc::setOpenDocumentHandler({});
    m_frame.reset();
    if (g_app == this)
        g_app = nullptr;
}

CBrivaneApp* CBrivaneApp::instance() { return g_app; }

QString CBrivaneApp::bareFileName(const QStringList& arguments)
{
    // The values of our own options are never taken for a document to open.
    static const QStringList withValue = { QStringLiteral("-ip"), QStringLiteral("-play"), QStringLiteral("-load"),
        QStringLiteral("-save"), QStringLiteral("-port") };
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (withValue.contains(a)) {
            ++i;
            continue;
        }
        // "/" starts a switch only where it cannot start a file's path.
        if (a.startsWith(QLatin1Char('-')) || a == QLatin1String("help")
            || (a.startsWith(QLatin1Char('/')) && !QFileInfo::exists(a)))
            continue;
        return a;
    }
    return QString();
}

bool CBrivaneApp::initInstance()
{
    // Settings, the program's version folder and the data folder.
    if (!m_startup.run())
        return false;

    m_frame = std::make_unique<CMainFrame>();
    if (!m_frame->openDefaultDatabase()) {
        m_frame.reset();
        return false;
    }
    m_frame->setSettings(m_startup.settings());
    registerTemplates();
    m_frame->setApplicationTarget(this);

    m_frame->loadMetadata();
    m_help.setTopicLookup([](quint32 key) { return CMetadata::instance().helpTopic(int(key)); });
    // The report editor's list of data items; should it fail, the editor tries again when opened.
    if (CDbSQLite* db = m_frame->defaultDatabase())
        CReportCatalogue::instance().build(*db);

    m_frame->setAppLook(m_startup.settings().applicationLook);

    const QString bare = m_startup.requests().loadFile.isEmpty() ? bareFileName(m_arguments) : QString();
    // An older file opens as its migrated copy, in a window of its own; the start has
    // failed only when nothing opened at all.
    if (!bare.isEmpty() && !m_frame->docManager()->openDocumentFile(bare)
        && m_frame->docManager()->documents().isEmpty())
        return false;

    m_frame->ribbon()->setCategoryVisible(CMainFrame::CategoryTerminal, false);
    m_frame->show();
    // A serial port's own settings command shows the line settings dialog.
    CCommSetupDlg::install(m_frame.get());
    m_frame->updateCommandUI();

    actOnOptions();
    return true;
}

void CBrivaneApp::registerTemplates()
{
    CDocManager* docs = m_frame->docManager();
    for (const TemplateDef& def : kTemplates)
        docs->addTemplate(std::make_unique<CDocTemplate>(
            def.resourceId, QString::fromLatin1(def.docString), QString::fromLatin1(def.kindName)));
    // Both configuration kinds make the same document in a tree-and-list frame.
    for (int index : { 0, 1 }) {
        CDocTemplate* t = docs->docTemplate(index);
        t->setDocumentFactory([] { return new CConfigDocument; });
        t->setFrameFactory([t](CDocument* doc) -> CMdiChild* {
            auto* config = static_cast<CConfigDocument*>(doc);
            return new CChildFrame(doc, t, new CDirectoryView(config), new CParamListView(config));
        });
    }
    // The terminal is a frame of its own on an open configuration.
    CDocTemplate* terminal = docs->docTemplate(2);
    terminal->setFrameFactory([terminal](CDocument* doc) -> CMdiChild* { return new CEmulatorFrame(doc, terminal); });
    // A migrated copy opens as a document of its own.
    CBrivaneDoc::setOpenDocumentHandler([docs](const QString& path) { docs->openDocumentFile(path); });
    // Templates 5 to 12 get their documents, views and frames from the subsystems
    // that own them.
    ReportTemplates::registerTemplates(*docs);
    EquationTemplates::registerTemplates(*docs);
    TranslationTemplates::registerTemplates(*docs);
    DriverDbTemplates::registerTemplates(*docs);
}

void CBrivaneApp::actOnOptions()
{
    const CCommandLineRequests& r = m_startup.requests();
    CDocManager* docs = m_frame->docManager();
    bool failed = false;
    if (!r.loadFile.isEmpty())
        failed = docs->openDocumentFile(r.loadFile) == nullptr;
    else if (r.any())
        failed = docs->newDocument() == nullptr;

    CDocument* doc = r.any() ? m_frame->chooseConfigDocument(true, false) : nullptr;
    auto* config = dynamic_cast<CConfigDocumentInfo*>(doc);
    bool connect = r.connect;
    if (config && !r.ipAddress.isEmpty()) {
        const CCommandLine::IpResult ip = CCommandLine::parseIp(r.ipAddress, config->ipAddress());
        if (ip.valid)
            config->setIpAddress(ip.address);
        else
            writeStdout(ip.notice);
        connect = true;
    }
    if (config && connect)
        config->connectQuietly();
    m_failed = failed;
    // A macro runs line by line between window events: the file is saved, and the
    // program closed, only once it has ended.
    auto* configDoc = qobject_cast<CConfigDocument*>(doc);
    CEmulatorView* terminal = nullptr;
    if (configDoc && connect && !r.macro.isEmpty()) {
        if (configDoc->canOpenEmulator())
            terminal = configDoc->openEmulator();
        // Without a controller the macro cannot play.
        if (!terminal)
            m_failed = true;
    }
    if (terminal) {
        terminal->executeText(QStringLiteral("PLAY ") + r.macro);
        CTerminalEngine* engine = terminal->engine();
        if (engine && !engine->macroRunning()) {
            // The macro could not start, or ended at once.
            if (!engine->macroOutcome().ok())
                m_failed = true;
        } else if (engine) {
            const QPointer<CDocument> target(doc);
            const auto finishLater = [this, target] {
                QTimer::singleShot(0, this, [this, target] {
                    if (!m_optionsFinished)
                        finishOptions(target);
                });
            };
            QObject::connect(engine, &CTerminalEngine::macroFinished, this, [this, engine, finishLater] {
                // A script learns that its macro did not run to its end.
                if (!engine->macroOutcome().ok())
                    m_failed = true;
                finishLater();
            });
            // EXIT in the macro closes the terminal, and the engine goes with it.
            QObject::connect(engine, &QObject::destroyed, this, finishLater);
            return;
        }
    }
    finishOptions(doc);
}

void CBrivaneApp::finishOptions(CDocument* doc)
{
    m_optionsFinished = true;
    const CCommandLineRequests& r = m_startup.requests();
    bool failed = m_failed;
    if (doc && !r.saveFile.isEmpty()) {
        if (!doc->onSaveDocument(QFileInfo(r.saveFile).absoluteFilePath()))
            failed = true;
    } else if (!r.saveFile.isEmpty()) {
        failed = true;
    }
    if (failed && r.any())
        m_exitCode = 1;
    // A script asked to close is never left waiting, even when a step failed.
    if (r.close && m_frame)
        QMetaObject::invokeMethod(m_frame.get(), &QWidget::close, Qt::QueuedConnection);
}

int CBrivaneApp::exitInstance()
{
    m_frame.reset();
    CSerialPortTable::instance().clear();
    CCommLog::close();
    return m_exitCode;
}

QPrinter* CBrivaneApp::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

bool CBrivaneApp::updateCommand(CCmdUI& ui)
{
    switch (ui.id) {
    case ID_FILE_NEW: {
        CDocTemplate* t = m_frame ? m_frame->docManager()->docTemplate(0) : nullptr;
        ui.enable(t && t->canCreateDocuments());
        return true;
    }
    case ID_FILE_OPEN:
    case ID_FILE_PRINT_SETUP:
    case ID_APP_ABOUT:
    case ID_HELP:
    case ID_CONTEXT_HELP:
    case ID_HELP_FINDER:
        ui.enable();
        return true;
    case ID_FILE_MRU_FILE1:
    case ID_FILE_MRU_FILE2:
    case ID_FILE_MRU_FILE3:
    case ID_FILE_MRU_FILE4:
        ui.enable(m_frame && ui.id - ID_FILE_MRU_FILE1 < m_frame->docManager()->recentFiles().size());
        return true;
    default:
        return false;
    }
}

bool CBrivaneApp::onCommand(int id)
{
    if (!m_frame)
        return false;
    CDocManager* docs = m_frame->docManager();
    switch (id) {
    case ID_FILE_NEW:
        docs->newDocument();
        return true;
    case ID_FILE_OPEN:
        docs->promptAndOpen();
        return true;
    case ID_FILE_PRINT_SETUP: {
        QPageSetupDialog dlg(printer(), m_frame.get());
        dlg.exec();
        return true;
    }
    case ID_APP_ABOUT: {
        CAboutDlg dlg(m_frame.get());
        dlg.exec();
        return true;
    }
    case ID_HELP:
    case ID_CONTEXT_HELP:
        runHelp();
        return true;
    case ID_HELP_FINDER:
        m_help.showContents();
        return true;
    case ID_FILE_MRU_FILE1:
    case ID_FILE_MRU_FILE2:
    case ID_FILE_MRU_FILE3:
    case ID_FILE_MRU_FILE4: {
        const QStringList recent = docs->recentFiles();
        const int index = id - ID_FILE_MRU_FILE1;
        if (index < recent.size())
            docs->openDocumentFile(recent.at(index));
        return true;
    }
    default:
        return false;
    }
}

void CBrivaneApp::runHelp()
{
    // Parameter help needs a configuration frame; elsewhere the general help opens.
    auto* child = qobject_cast<CChildFrame*>(m_frame->activeChild());
    if (!child) {
        m_help.showContents();
        return;
    }
    m_help.showParameter(child->selectedParameterKey());
}
