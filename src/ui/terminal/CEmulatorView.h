#pragma once

#include "ui/app/CView.h"

#include <QWidget>

#include <memory>

class CConfigDocument;
class CTerminalEngine;
class CTerminalHost;
class QComboBox;
class QPlainTextEdit;

// The terminal of a configuration document: a command line, the arm the commands go
// to, and the output of everything executed. The terminal engine executes the lines
// and keeps the history and the output; this view shows them, and handles the
// ribbon's command buttons and the edit commands.
class CEmulatorView : public QWidget, public CView {
    Q_OBJECT

public:
    explicit CEmulatorView(CDocument* document, QWidget* parent = nullptr);
    ~CEmulatorView() override;

    // How many terminal views exist in the program.
    static int viewCount();

    QWidget* widget() override { return this; }
    void onInitialUpdate() override;
    void onUpdate(CView* sender, int hint) override;
    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;

    CConfigDocument* configDocument() const;
    // nullptr when the document is no configuration.
    CTerminalEngine* engine() const { return m_engine.get(); }
    QPlainTextEdit* commandLine() const { return m_commandLine; }
    QComboBox* armSelector() const { return m_arms; }
    QPlainTextEdit* outputPane() const { return m_output; }
    int helpContext() const { return m_helpContext; }
    // The arm the selector shows (0-5), -1 when no arm is configured.
    int selectedArm() const;

    // Executes the text as a line typed with the selected arm (the start-up option
    // plays its macro this way).
    void executeText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onCommandLineChanged();
    void setCommandLine(const QString& text, int caret);
    void chooseCommand(int id);
    void recall(bool older);
    void fillArmSelector();
    void selectArm(int arm);
    void appendOutput(const QString& line, int removed);
    void reloadOutput();
    void moveOutputCaretToEnd();
    void updateFrameTitle();
    QPlainTextEdit* focusedEdit() const;

    QPlainTextEdit* m_commandLine = nullptr;
    QComboBox* m_arms = nullptr;
    QPlainTextEdit* m_output = nullptr;
    // The engine goes before the host it talks to.
    std::unique_ptr<CTerminalHost> m_host;
    std::unique_ptr<CTerminalEngine> m_engine;
    int m_helpContext;
    bool m_initialised = false;
    bool m_changing = false;
};
