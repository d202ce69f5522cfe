#pragma once

#include "CScriptedUserInterface.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class CBrivaneApp;
class CDocManager;
class CMainFrame;
class QDialog;

// The whole program with its main frame, for a test class to inherit after QObject:
// data folder from the build, settings in a temporary folder that is also the working
// folder, messages to a scripted interface, and a fresh instance for every start().
class MainFrameFixture {
protected:
    MainFrameFixture();
    ~MainFrameFixture();

    // Once, from initTestCase.
    bool setUpFrame();
    // Before each test: default settings (no automatic connection), no messages.
    void resetFrame();
    // After each test: the instance exits as the program does, and nothing stays busy.
    void closeFrame();
    bool start(const QStringList& args = {});

    CMainFrame* frame() const;
    CDocManager* docs() const;

    QTemporaryDir m_dir;
    CScriptedUserInterface m_ui;
    std::unique_ptr<CBrivaneApp> m_app;
};

namespace FrameTest {

// Runs fn on the next modal dialog once it is shown.
void onNextDialog(std::function<void(QDialog*)> fn);
// Lets everything queued run: deferred deletions, the frame's idle refresh, focus changes.
void settle();

} // namespace FrameTest
