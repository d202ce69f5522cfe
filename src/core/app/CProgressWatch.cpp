/*
 * CProgressWatch installs itself as the current user interface for its lifetime and forwards every
 * call to the interface that was current when it was built. Progress objects it hands out are
 * wrapped in CWatchedProgress, which copies any cancellation it sees into the watch's flag. Nested
 * watches must end in reverse order of creation, because each destructor reinstalls the pointer it
 * saved.
 */
#include "CProgressWatch.h"

class CWatchedProgress : public CProgress
{
public:
    CWatchedProgress(std::unique_ptr<CProgress> inner, CProgressWatch& watch)
        : m_inner(std::move(inner))
        , m_watch(watch)
    {
    }
    // Checking once more on destruction catches a cancel that no pump or cancelled call saw.
    ~CWatchedProgress() override { note(); }

    void setText(const QString& text) override { m_inner->setText(text); }
    void setRange(int lower, int upper, int step) override { m_inner->setRange(lower, upper, step); }
    void setPos(int pos) override { m_inner->setPos(pos); }
    int pos() const override { return m_inner->pos(); }
    bool pump() override
    {
        const bool going = m_inner->pump();
        note();
        return going;
    }
    bool cancelled() const override
    {
        const bool c = m_inner->cancelled();
        if (c)
            m_watch.m_cancelled = true;
        return c;
    }

private:
    void note()
    {
        if (m_inner && m_inner->cancelled())
            m_watch.m_cancelled = true;
    }

    std::unique_ptr<CProgress> m_inner;
    CProgressWatch& m_watch;
};

CProgressWatch::CProgressWatch()
    : m_previous(CUserInterface::installed())
    , m_inner(CUserInterface::current())
{
    // current() was read before this install, so calls are forwarded to the earlier interface, not
    // back to the watch. When silent mode is on, that earlier interface is the silent one.
    CUserInterface::install(this);
}

CProgressWatch::~CProgressWatch()
{
    CUserInterface::install(m_previous);
}

int CProgressWatch::message(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon)
{
    return m_inner.message(text, caption, buttons, icon);
}

std::unique_ptr<CProgress> CProgressWatch::beginProgress(const QString& title)
{
    std::unique_ptr<CProgress> inner = m_inner.beginProgress(title);
    // A null progress from the inner interface is passed on unwrapped, so no cancel can be
    // recorded for it.
    if (!inner)
        return inner;
    return std::make_unique<CWatchedProgress>(std::move(inner), *this);
}

int CProgressWatch::chooseEntry(const QString& title, const QStringList& entries)
{
    return m_inner.chooseEntry(title, entries);
}

QString CProgressWatch::openFileName(const QString& title, const QString& filter)
{
    return m_inner.openFileName(title, filter);
}

QString CProgressWatch::saveFileName(const QString& title, const QString& suggested, const QString& filter)
{
    return m_inner.saveFileName(title, suggested, filter);
}

void CProgressWatch::setStatusText(const QString& text)
{
    m_inner.setStatusText(text);
}

void CProgressWatch::pumpEvents()
{
    m_inner.pumpEvents();
}
