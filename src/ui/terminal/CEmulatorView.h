#pragma once

#include "ui/app/CView.h"

#include <QWidget>

#include <functional>
#include <memory>

class CConfigDocument;
class CEmulatorBackend;
class QComboBox;
class QPlainTextEdit;

// The terminal of a configuration document: a command line, the arm the commands go
// to, and the output of everything executed. The lines themselves are executed by a
// backend; this view handles typing, recall, the ribbon's command buttons and the
// edit commands.
class CEmulatorView : public QWidget, public CView
{
    Q_OBJECT

public:
    using BackendFactory = std::function<std::unique_ptr<CEmulatorBackend>(CEmulatorView&)>;

    explicit CEmulatorView(CDocument* document, QWidget* parent = nullptr);
    ~CEmulatorView() override;

    // How many terminal views exist in the program.
    static int viewCount();
    // Who executes the lines of views made from now on; empty restores the default.
    static void setBackendFactory(BackendFactory factory);

    QWidget* widget() override { return this; }
    void onInitialUpdate() override;
    void onUpdate(CView* sender, int hint) override;
    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;

    CConfigDocument* configDocument() const;
    CEmulatorBackend* backend() const { return m_backend.get(); }
    QPlainTextEdit* commandLine() const { return m_commandLine; }
    QComboBox* armSelector() const { return m_arms; }
    QPlainTextEdit* outputPane() const { return m_output; }
    int helpContext() const { return m_helpContext; }
    // The arm the selector shows (1-6), 0 when no arm is configured.
    int selectedArm() const;

    // Puts the text on the command line and executes it as Enter would (the
    // command-line start-up option plays its macro this way).
    void executeText(const QString& text);

    // What a change of the command line leads to. Enter shows as a carriage return
    // or a line feed in the text.
    struct LineChange
    {
        QString text;         // what the command line holds afterwards
        int caret = -1;       // where its caret goes; -1: left where it is
        bool execute = false; // the line (text before it was emptied) is executed
        QString line;         // what is executed
    };
    static LineChange changeOf(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onCommandLineChanged();
    void setCommandLine(const QString& text, int caret);
    void chooseCommand(int id);
    void recall(bool older);
    void fillArmSelector();
    void selectArm(int armNumber);
    void appendOutput(const QString& line);
    void reloadOutput();
    void moveOutputCaretToEnd();
    void updateFrameTitle();
    QPlainTextEdit* focusedEdit() const;

    QPlainTextEdit* m_commandLine = nullptr;
    QComboBox* m_arms = nullptr;
    QPlainTextEdit* m_output = nullptr;
    std::unique_ptr<CEmulatorBackend> m_backend;
    QString m_lastCommand;
    int m_helpContext;
    bool m_initialised = false;
    bool m_changing = false;
};
