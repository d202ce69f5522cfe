#pragma once

#include "CUserInterface.h"

// Stands between the core and the user interface in force while it lives, and
// notes whether the user cancelled a progress window opened meanwhile: an
// operation that ends early for any other reason looks the same from outside.
class CProgressWatch : public CUserInterface
{
public:
    CProgressWatch();
    ~CProgressWatch() override;
    CProgressWatch(const CProgressWatch&) = delete;
    CProgressWatch& operator=(const CProgressWatch&) = delete;

    bool cancelled() const { return m_cancelled; }

    int message(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) override;
    std::unique_ptr<CProgress> beginProgress(const QString& title) override;
    int chooseEntry(const QString& title, const QStringList& entries) override;
    QString openFileName(const QString& title, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& suggested, const QString& filter) override;
    void setStatusText(const QString& text) override;
    void pumpEvents() override;

private:
    friend class CWatchedProgress;
    CUserInterface* m_previous;
    CUserInterface& m_inner;
    bool m_cancelled = false;
};
