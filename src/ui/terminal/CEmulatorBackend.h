#pragma once

#include <QObject>
#include <QString>

// What the terminal window needs of whatever executes its lines: it hands over a
// typed line with the arm chosen in the window, and hears back the printed lines,
// the arm the terminal switched to, and when to close.
class CEmulatorBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Executes one line exactly as typed (without its Enter). armNumber: the arm the
    // arm selector shows (1-6), 0 when it shows none.
    virtual void executeLine(const QString& line, int armNumber) = 0;
    // The next older (or newer) line of the history; empty once the recall runs off
    // either end.
    virtual QString recall(bool older) = 0;
    // The whole output as the pane shows it, lines ending in CR LF.
    virtual QString outputText() const = 0;
    virtual bool isMacroRunning() const = 0;
    // Stops a running macro, delay or wait.
    virtual void cancel() = 0;

signals:
    // One more line at the end of the output (ending in CR LF).
    void linePrinted(const QString& line);
    // The output changed other than by a line at its end (cut back, cleared).
    void outputReset();
    // The terminal addressed another arm (1-6).
    void armChanged(int armNumber);
    // The terminal asks its window to close.
    void closeRequested();
    // The outermost macro ended, was cancelled or abandoned.
    void macroFinished();
};
