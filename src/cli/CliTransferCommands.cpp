// pull and push: the whole configuration between a file and a controller.
#include "cli/CliCommand.h"
#include "cli/CliLinkOptions.h"
#include "core/app/CAppSettings.h"
#include "core/app/CDownloadLog.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/link/CConnection.h"
#include "core/link/TarnProtocol.h"
#include "core/session/CCoreSession.h"
#include "core/transfer/CTransfer.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>

#include <cstdio>
#include <unistd.h>

namespace {

// Messages on standard output as in every scripted run; progress on standard
// error, as one line redrawn in place on a terminal and as a line for every tenth
// of the way in a log, which a carriage return would garble.
class CTerminalProgress : public CProgress {
public:
    // The title is put before every percentage printed, both on a terminal and in a log.
    explicit CTerminalProgress(QString title)
        : m_title(std::move(title))
    {
    }
    ~CTerminalProgress() override
    {
        // Ends the in-place line with a line end so that the next output does not continue it.
        // Nothing is added in log mode, whose lines already end, or when no percentage was ever
        // drawn.
        if (m_terminal && m_shown >= 0)
            std::fprintf(stderr, "\n");
    }
    void setText(const QString&) override { }
    // The third argument is ignored; lower and upper are kept so that setPos can turn positions
    // into percentages.
    void setRange(int lower, int upper, int) override
    {
        m_lower = lower;
        m_upper = upper;
    }
    // Percent is the share of the range covered, clamped to 0..100, and 0 for an empty or inverted
    // range: range 0..200 at position 50 gives 50*100/200 = 25. A terminal redraws on each change
    // of percent. A log prints on the first call and then whenever the tens digit changes, so the
    // values 0, 9, 10, 15, 20 print 0, 10 and 20.
    void setPos(int pos) override
    {
        m_pos = pos;
        const int span = m_upper - m_lower;
        const int percent = span > 0 ? qBound(0, (pos - m_lower) * 100 / span, 100) : 0;
        if (m_terminal) {
            if (percent != m_shown) {
                m_shown = percent;
                std::fprintf(stderr, "\r%s %3d%%", qPrintable(m_title), percent);
                std::fflush(stderr);
            }
        } else if (m_shown < 0 || percent / 10 != m_shown / 10) {
            m_shown = percent;
            std::fprintf(stderr, "%s %3d%%\n", qPrintable(m_title), percent);
        }
    }
    int pos() const override { return m_pos; }
    bool pump() override { return true; }
    // Never reports cancellation, so a transfer run from the command line always goes on to its
    // end or to a failure.
    bool cancelled() const override { return false; }

private:
    QString m_title;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    // The last percent printed, and -1 before the first; this makes the first setPos always print.
    int m_shown = -1;
    // Decided once for each object: whether standard error is a terminal. This picks redrawing in
    // place over one line per tenth.
    const bool m_terminal = ::isatty(STDERR_FILENO) == 1;
};

// Everything except progress is inherited from the silent interface. Each progress window asked
// for becomes a CTerminalProgress with its title.
class CTerminalInterface : public CSilentUserInterface {
public:
    std::unique_ptr<CProgress> beginProgress(const QString& title) override
    {
        return std::make_unique<CTerminalProgress>(title);
    }
};

} // namespace

// Arguments that don't start with two dashes go to o.rest in order, for the caller; this includes
// "-o" and its value. Every other option except --partial takes the next argument as its value, so
// "--com 3 in.tk4" sets com to 3 and leaves rest as ["in.tk4"]. The first bad option stops parsing
// with a message and returns false.
bool parseLinkOptions(const QStringList& args, LinkOptions& o, QTextStream& out)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (!a.startsWith(QLatin1String("--"))) {
            o.rest << a;
            continue;
        }
        if (a == QLatin1String("--partial")) {
            o.partial = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            out << "brivane-cli: " << a << " needs a value\n";
            return false;
        }
        const QString v = args.at(++i);
        bool ok = true;
        if (a == QLatin1String("--ip")) {
            QHostAddress host;
            // Only an IPv4 address is accepted; the stored text is the address in the form
            // QHostAddress prints.
            ok = host.setAddress(v) && host.protocol() == QAbstractSocket::IPv4Protocol;
            o.ip = host.toString();
        } else if (a == QLatin1String("--com")) {
            o.com = v.toInt(&ok);
            ok = ok && o.com >= 1 && o.com <= 256;
        } else if (a == QLatin1String("--port")) {
            o.port = v.toInt(&ok);
            ok = ok && o.port >= 1 && o.port <= 65535;
        } else if (a == QLatin1String("--protocol")) {
            // Two names are allowed: "mini" maps to 1 and "terminal" maps to 0.
            ok = v == QLatin1String("terminal") || v == QLatin1String("mini");
            o.protocol = v == QLatin1String("mini") ? 1 : 0;
        } else if (a == QLatin1String("--address")) {
            o.address = v.toInt(&ok);
            ok = ok && o.address >= 1 && o.address <= 99;
        } else {
            out << "brivane-cli: unknown option " << a << "\n";
            return false;
        }
        if (!ok) {
            out << "brivane-cli: " << a << ": \"" << v << "\" is not valid\n";
            return false;
        }
    }
    return true;
}

// Without options the file's own settings are used.
void applyLinkOptions(CBrivaneDoc& doc, const LinkOptions& o)
{
    // Each option changes the document only when it was given. An IP address clears comPort first,
    // but a --com given as well is applied afterwards and so wins. The caller applies these before
    // connecting, so the link uses them.
    CLinkSettings& s = doc.settings();
    if (!o.ip.isEmpty()) {
        s.comPort = 0;
        s.ipAddress = QHostAddress(o.ip).toIPv4Address();
    }
    if (o.com > 0)
        s.comPort = o.com;
    if (o.protocol >= 0)
        s.protocol = o.protocol;
    if (o.address > 0)
        s.comAddress = o.address;
    // The host port goes into the process-wide settings, not the document, and is not saved to the
    // store.
    if (o.port > 0)
        CAppSettings::active().hostPort = o.port;
}

namespace {

// Returns the number of logged lines, which transfer counts as failures. The header with the
// document title is printed only when there is at least one line.
int printLog(QTextStream& out)
{
    const QStringList& lines = CDownloadLog::instance().lines();
    if (!lines.isEmpty()) {
        out << "Download Error Log - " << CDownloadLog::instance().documentTitle() << "\n";
        for (const QString& line : lines)
            out << "  " << line.trimmed() << "\n";
    }
    return int(lines.size());
}

// The output of a pull must be a configuration file in a folder that exists; said
// before anything is sent, so that a long pull does not end with nowhere to go.
QString outputProblem(const QString& output)
{
    // Checked in order: an existing folder, then the suffix (case-insensitively), then the parent
    // folder. So "out.TK4" in an existing folder passes, and "out" fails at the suffix. An empty
    // result means the path is usable.
    const QFileInfo info(output);
    if (info.exists() && info.isDir())
        return QStringLiteral("%1 is a folder").arg(output);
    if (info.suffix().compare(QLatin1String("tk4"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("%1 does not end in .tk4").arg(output);
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists() || !folder.isDir())
        return QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(info.absolutePath()));
    return QString();
}

// 1 gives "1 parameter was"; 3 gives "3 parameters were".
QString parameters(int n)
{
    return n == 1 ? QStringLiteral("1 parameter was") : QStringLiteral("%1 parameters were").arg(n);
}

// Exit codes: 2 for bad arguments, 1 when anything fails, and 0 only when the transfer succeeded
// and the download log is empty.
int transfer(const QStringList& args, QTextStream& out, bool push)
{
    LinkOptions o;
    if (!parseLinkOptions(args, o, out))
        return 2;
    QString output;
    // "-o" comes through parseLinkOptions untouched, in rest. It and its value are cut out; a
    // trailing "-o" alone removes just one entry and leaves output empty.
    const qsizetype dashO = o.rest.indexOf(QStringLiteral("-o"));
    if (dashO >= 0) {
        output = o.rest.value(dashO + 1);
        o.rest.remove(dashO, qMin<qsizetype>(2, o.rest.size() - dashO));
    }
    // After that, exactly the input file must remain. A pull needs an output, and --partial is
    // refused for a push.
    if (o.rest.size() != 1 || (!push && output.isEmpty()) || (push && o.partial)) {
        out << (push ? "usage: brivane-cli push [link options] FILE.tk4\n"
                     : "usage: brivane-cli pull [link options] FILE.tk4 -o OUT.tk4 [--partial]\n");
        return 2;
    }
    if (!push) {
        if (const QString problem = outputProblem(output); !problem.isEmpty()) {
            out << "brivane-cli pull: -o: " << problem << "\n";
            return 2;
        }
    }
    // The terminal interface and non-silent mode are set only for this command; Restore undoes
    // both on every return below.
    CTerminalInterface terminal;
    CUserInterface::install(&terminal);
    setSilentMode(false);
    struct Restore {
        ~Restore()
        {
            CUserInterface::install(nullptr);
            setSilentMode(true);
        }
    } restore;

    CBrivaneDoc::setAutoConnectAllowed(false);
    CCoreSession core;
    if (!core.start())
        return 1;
    CBrivaneDoc doc;
    if (!doc.openDocument(o.rest.first()))
        return 1;
    // Applied before connect, so the connection uses the overridden link settings.
    applyLinkOptions(doc, o);
    // Clearing first makes printLog count only this run's entries.
    CDownloadLog::instance().clear();
    CDownloadLog::instance().setDocumentTitle(doc.title());

    CConnection& link = doc.link();
    const ConnectionState state = link.connect(false, false);
    // States are compared by their order: a push needs at least LimitedAccess, a pull needs at
    // least ReadOnly, and both need a protocol on the link.
    if (state < (push ? ConnectionState::LimitedAccess : ConnectionState::ReadOnly) || !link.protocol()) {
        out << "Brivane is offline.\n\nPlease reconnect and try again.\n";
        return 1;
    }
    bool ok;
    if (push) {
        ok = CTransfer::pushAllCommand(doc, CDownloadLog::instance());
    } else {
        CTransfer::Outcome outcome;
        const bool pulled = CTransfer::pullAllCommand(doc, CDownloadLog::instance(), &outcome);
        // Started means at least one parameter reached an end state of any kind; missing counts
        // those that did not complete.
        const bool started = outcome.completed || outcome.cancelled || outcome.stopped;
        const int missing = outcome.notDone();
        // Parameters not read would keep the input file's values: only a complete
        // pull is written, unless a partial one is asked for.
        if (pulled && missing == 0) {
            ok = doc.saveDocument(output);
            if (ok)
                out << "Pulled into " << output << "\n";
        } else if (o.partial && started) {
            ok = false;
            if (doc.saveDocument(output))
                out << "Pulled into " << output << " in part: " << parameters(missing)
                    << " not read; their values come from " << o.rest.first() << "\n";
        } else {
            ok = false;
            if (started)
                out << "Nothing written to " << output << ": " << parameters(missing)
                    << " not read (--partial writes the file anyway)\n";
        }
    }
    link.disconnect();
    const int failures = printLog(out);
    return ok && failures == 0 ? 0 : 1;
}

// Registered at static initialisation. The name is what main compares the first argument with, and
// the last argument to transfer selects push.
CliRegistrar pullCmd({ QStringLiteral("pull"), QStringLiteral("pull [link options] FILE.tk4 -o OUT.tk4 [--partial]"),
    QStringLiteral(
        "read a controller's configuration into a new file (only a complete pull is written, unless --partial)"),
    [](const QStringList& a, QTextStream& out) { return transfer(a, out, false); } });
CliRegistrar pushCmd({ QStringLiteral("push"), QStringLiteral("push [link options] FILE.tk4"),
    QStringLiteral("write a configuration into a controller"),
    [](const QStringList& a, QTextStream& out) { return transfer(a, out, true); } });

} // namespace
