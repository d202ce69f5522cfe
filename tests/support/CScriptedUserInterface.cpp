/*
 * Stands in for the program's user interface in tests. It installs itself while it lives, answers
 * questions from queued integers and file names, and records every message, progress text and
 * status text it is given.
 */
#include "CScriptedUserInterface.h"

class CScriptedProgress : public CProgress {
public:
    explicit CScriptedProgress(CScriptedUserInterface& owner)
        : m_owner(owner)
    {
    }
    void setText(const QString& text) override { m_owner.m_progressTexts << text; }
    void setRange(int, int, int) override { }
    // Cancelling is sticky: a later, lower position does not undo it. The limit is read at each
    // call, so it can be set after progress has begun.
    void setPos(int pos) override
    {
        m_pos = pos;
        if (m_owner.m_cancelAt >= 0 && pos >= m_owner.m_cancelAt)
            m_cancelled = true;
    }
    int pos() const override { return m_pos; }
    bool pump() override { return !m_cancelled; }
    bool cancelled() const override { return m_cancelled; }

private:
    CScriptedUserInterface& m_owner;
    int m_pos = 0;
    bool m_cancelled = false;
};

CScriptedUserInterface::CScriptedUserInterface() { CUserInterface::install(this); }

// Uninstalls only if still current, so an interface installed later stays in place.
CScriptedUserInterface::~CScriptedUserInterface()
{
    if (&CUserInterface::current() == this)
        CUserInterface::install(nullptr);
}

QStringList CScriptedUserInterface::texts() const
{
    QStringList list;
    for (const Shown& s : m_shown)
        list << s.text;
    return list;
}

void CScriptedUserInterface::clear()
{
    m_answers.clear();
    m_fileNames.clear();
    m_shown.clear();
    m_progressTexts.clear();
    m_status.clear();
    m_cancelAt = -1;
}

int CScriptedUserInterface::message(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon)
{
    m_shown << Shown { text, caption, buttons };
    // Messages and chooseEntry take from one answer queue, so queued answers must follow the order
    // of the questions.
    return m_answers.isEmpty() ? IDOK : m_answers.takeFirst();
}

std::unique_ptr<CProgress> CScriptedUserInterface::beginProgress(const QString&)
{
    return std::make_unique<CScriptedProgress>(*this);
}

int CScriptedUserInterface::chooseEntry(const QString&, const QStringList& entries)
{
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return entries.isEmpty() ? -1 : 0;
}

QString CScriptedUserInterface::openFileName(const QString&, const QString&)
{
    return m_fileNames.isEmpty() ? QString() : m_fileNames.takeFirst();
}

// With no name queued, a save accepts the suggested name while an open gets an empty string.
QString CScriptedUserInterface::saveFileName(const QString&, const QString& suggested, const QString&)
{
    return m_fileNames.isEmpty() ? suggested : m_fileNames.takeFirst();
}
