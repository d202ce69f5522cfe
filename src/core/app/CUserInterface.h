#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Answers use the classic message-box result numbers so that stored scripts and
// the silent mode (which answers 1) keep their meaning.
enum MsgAnswer : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetryIgnore, RetryCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };

// Progress of a long operation: the core's view of the progress window.
class CProgress {
public:
    virtual ~CProgress() = default;
    virtual void setText(const QString& text) = 0;
    virtual void setRange(int lower, int upper, int step = 1) = 0;
    virtual void setPos(int pos) = 0;
    virtual int pos() const = 0;
    void offsetPos(int delta) { setPos(pos() + delta); }
    // Keeps the interface alive between steps; returns false once cancelled.
    virtual bool pump() = 0;
    virtual bool cancelled() const = 0;
};

// The one seam through which core code asks or tells the user anything.
class CUserInterface {
public:
    virtual ~CUserInterface() = default;

    virtual int message(const QString& text, const QString& caption = QString(), MsgButtons buttons = MsgButtons::Ok,
        MsgIcon icon = MsgIcon::None)
        = 0;
    // A modeless progress window for as long as the returned object lives.
    virtual std::unique_ptr<CProgress> beginProgress(const QString& title) = 0;
    // Picks one entry of a list; -1 when the user declines.
    virtual int chooseEntry(const QString& title, const QStringList& entries) = 0;
    // File dialogs; an empty string when the user declines.
    virtual QString openFileName(const QString& title, const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& suggested, const QString& filter) = 0;
    virtual void setStatusText(const QString& text) = 0;
    // Lets queued window events run while the core waits on a port or a step.
    virtual void pumpEvents() = 0;

    // The implementation in force; the silent one until the program installs another.
    static CUserInterface& current();
    // Installs an implementation (not owned); nullptr restores the silent one.
    static void install(CUserInterface* ui);
};

// Silent mode: every message goes to standard output followed by CR LF and is
// answered with 1, so that a scripted run never waits for a click.
class CSilentUserInterface : public CUserInterface {
public:
    int message(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) override;
    std::unique_ptr<CProgress> beginProgress(const QString& title) override;
    int chooseEntry(const QString& title, const QStringList& entries) override;
    QString openFileName(const QString& title, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& suggested, const QString& filter) override;
    void setStatusText(const QString& text) override;
    void pumpEvents() override;
};

// Message reporting used outside dialogs: a text or a string resource number.
int reportMessage(const QString& text, const QString& caption = QString(), MsgButtons buttons = MsgButtons::Ok,
    MsgIcon icon = MsgIcon::None);
int reportMessage(int stringId);

// Process-wide silent mode (the -silent option).
bool isSilentMode();
void setSilentMode(bool on);
