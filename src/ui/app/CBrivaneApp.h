#pragma once

#include "core/app/CAppStartup.h"
#include "ui/app/CCommandTarget.h"
#include "ui/app/CParameterHelp.h"

#include <QObject>
#include <QStringList>

#include <memory>

class CDocument;
class CMainFrame;
class QPrinter;

// The program: start-up in its fixed order, the document kinds, the application's
// commands (New, Open, Print Setup, About, help) and the scripted options.
class CBrivaneApp : public QObject, public CCommandTarget {
    Q_OBJECT

public:
    // arguments: without the program name.
    explicit CBrivaneApp(const QStringList& arguments, QObject* parent = nullptr);
    ~CBrivaneApp() override;

    static CBrivaneApp* instance();

    // Runs start-up up to showing the main window and acting on the options. False
    // when a step failed; the user has been told and the program must end.
    bool initInstance();
    // The exit status once the event loop is over: not 0 when a scripted load or
    // save failed.
    int exitInstance();

    CMainFrame* mainFrame() const { return m_frame.get(); }
    CParameterHelp& parameterHelp() { return m_help; }
    QPrinter* printer();
    const CCommandLineRequests& requests() const { return m_startup.requests(); }

    // The file named on the command line without an option, which the shell passes
    // when a document is double-clicked; empty when there is none.
    static QString bareFileName(const QStringList& arguments);

    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;

private:
    void registerTemplates();
    void actOnOptions();
    // Saves and closes as the options ask, after any macro they started.
    void finishOptions(CDocument* doc);
    void runHelp();

    QStringList m_arguments;
    CAppStartup m_startup;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<QPrinter> m_printer;
    CParameterHelp m_help;
    int m_exitCode = 0;
    bool m_failed = false;
    bool m_optionsFinished = false;
};
