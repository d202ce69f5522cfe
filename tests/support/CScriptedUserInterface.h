#pragma once

#include "core/app/CUserInterface.h"

#include <QList>
#include <QStringList>

// Answers from a queue and keeps a record of everything shown, so that tests can
// drive the core's questions and check its messages.
class CScriptedUserInterface : public CUserInterface {
public:
    struct Shown {
        QString text;
        QString caption;
        MsgButtons buttons;
    };

    CScriptedUserInterface();
    ~CScriptedUserInterface() override;

    // Answers for the next questions, in order; 1 (OK) when the queue is empty.
    void queueAnswer(int answer) { m_answers << answer; }
    void queueFileName(const QString& name) { m_fileNames << name; }
    // Cancels progress once the position reaches this value (-1: never).
    void cancelProgressAt(int pos) { m_cancelAt = pos; }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    QStringList progressTexts() const { return m_progressTexts; }
    QStringList statusTexts() const { return m_status; }
    void clear();

    int message(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) override;
    std::unique_ptr<CProgress> beginProgress(const QString& title) override;
    int chooseEntry(const QString& title, const QStringList& entries) override;
    QString openFileName(const QString& title, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& suggested, const QString& filter) override;
    void setStatusText(const QString& text) override { m_status << text; }
    void pumpEvents() override { }

private:
    friend class CScriptedProgress;
    QList<int> m_answers;
    QStringList m_fileNames;
    QList<Shown> m_shown;
    QStringList m_progressTexts;
    QStringList m_status;
    int m_cancelAt = -1;
};
