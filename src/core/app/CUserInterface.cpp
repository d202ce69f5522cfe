/*
 * Routes all user interaction through one process-wide pointer. current() returns the installed
 * interface, unless silent mode is on or nothing is installed; then a static silent implementation
 * answers. The silent one writes each message to standard output and answers 1. It picks the first
 * list entry, declines file dialogs and hands out progress objects that never report a cancel.
 */
#include "core/app/CUserInterface.h"

#include "core/app/StringTable.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

CSilentUserInterface g_silent;
CUserInterface* g_current = nullptr;
bool g_silentMode = false;

void writeLine(const QString& text)
{
    // Each message ends in CR LF and is flushed at once, so a script reading the output sees it
    // before the program goes on.
    const QByteArray bytes = text.toLocal8Bit() + "\r\n";
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

class CSilentProgress : public CProgress {
public:
    void setText(const QString&) override { }
    void setRange(int lower, int upper, int) override
    {
        m_lower = lower;
        m_upper = upper;
    }
    void setPos(int pos) override { m_pos = pos; }
    int pos() const override { return m_pos; }
    bool pump() override { return true; }
    bool cancelled() const override { return false; }

private:
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
};

} // namespace

CUserInterface& CUserInterface::current()
{
    // Silent mode outranks an installed interface, so setSilentMode(true) takes effect even while
    // a window interface is installed.
    if (g_silentMode || !g_current)
        return g_silent;
    return *g_current;
}

void CUserInterface::install(CUserInterface* ui) { g_current = ui; }

int CSilentUserInterface::message(const QString& text, const QString&, MsgButtons, MsgIcon)
{
    writeLine(text);
    // 1 is IDOK, given whatever buttons were asked for.
    return 1;
}

std::unique_ptr<CProgress> CSilentUserInterface::beginProgress(const QString&)
{
    return std::make_unique<CSilentProgress>();
}

// The first entry is chosen; an empty list gives -1, the same as a decline.
int CSilentUserInterface::chooseEntry(const QString&, const QStringList& entries) { return entries.isEmpty() ? -1 : 0; }

QString CSilentUserInterface::openFileName(const QString&, const QString&) { return QString(); }

QString CSilentUserInterface::saveFileName(const QString&, const QString&, const QString&) { return QString(); }

void CSilentUserInterface::setStatusText(const QString&) { }

void CSilentUserInterface::pumpEvents()
{
    // Events are processed only once a QCoreApplication exists, so calls made before it is built
    // do nothing.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

int reportMessage(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon)
{
    return CUserInterface::current().message(text, caption, buttons, icon);
}

int reportMessage(int stringId) { return reportMessage(StringTable::text(stringId)); }

bool isSilentMode() { return g_silentMode; }

void setSilentMode(bool on) { g_silentMode = on; }
