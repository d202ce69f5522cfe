// Fetching a 20 MB transaction log on loopback, in bytes per second, against
// libcurl's own plain download of the same file from the same server in the same
// run. The main figure is against brivane-sim's FTP server; a second line repeats
// it against pyftpdlib (a server we did not write) when that is installed.
#include "core/app/CUserInterface.h"
#include "core/filetransfer/CFileTransfer.h"
#include "core/filetransfer/CTransferClock.h"
#include "core/filetransfer/TransferKinds.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <curl/curl.h>

namespace {

constexpr qint64 kBytes = 20 * 1024 * 1024;

// Waits pass at once: the benchmark times the transfer, not the controller.
class CNoWaitClock : public CTransferClock {
public:
    qint64 nowMs() override { return m_now; }
    void pause(int ms, const std::function<void()>& pump) override
    {
        m_now += ms;
        if (pump)
            pump();
    }

private:
    qint64 m_now = 0;
};

// Notes when the download step starts and ends by the status texts it shows.
class CTimingInterface : public CSilentUserInterface {
public:
    class Progress : public CProgress {
    public:
        explicit Progress(CTimingInterface& owner)
            : m_owner(owner)
        {
        }
        void setText(const QString& text) override
        {
            if (text == QLatin1String("Downloading file..."))
                m_owner.downloadStart = m_owner.clock.nsecsElapsed();
            else if (text == QLatin1String("Processing file..."))
                m_owner.downloadEnd = m_owner.clock.nsecsElapsed();
        }
        void setRange(int, int, int) override { }
        void setPos(int pos) override { m_pos = pos; }
        int pos() const override { return m_pos; }
        bool pump() override { return true; }
        bool cancelled() const override { return false; }

    private:
        CTimingInterface& m_owner;
        int m_pos = 0;
    };
    int message(const QString&, const QString&, MsgButtons, MsgIcon) override { return IDOK; }
    std::unique_ptr<CProgress> beginProgress(const QString&) override { return std::make_unique<Progress>(*this); }

    QElapsedTimer clock;
    qint64 downloadStart = 0;
    qint64 downloadEnd = 0;
};

size_t toFile(char* data, size_t size, size_t count, void* file)
{
    return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

// libcurl alone: RETR the file into a local file on a connection that has already
// logged in, as the fetch's download step does, active mode as ours. The seconds of
// the transfer alone.
double plainDownload(int port, const QString& target, bool& ok)
{
    FILE* f = std::fopen(QFile::encodeName(target).constData(), "wb");
    if (!f) {
        ok = false;
        return 0;
    }
    CURL* c = curl_easy_init();
    const QByteArray folder = "ftp://127.0.0.1:" + QByteArray::number(port) + "/";
    const QByteArray file = folder + "transaction_log.txt";
    curl_easy_setopt(c, CURLOPT_USERNAME, "ftpuser");
    curl_easy_setopt(c, CURLOPT_PASSWORD, "4837Tolvin");
    curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPRT, 0L);
    curl_easy_setopt(c, CURLOPT_URL, folder.constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    ok = curl_easy_perform(c) == CURLE_OK;
    curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(c, CURLOPT_URL, file.constData());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &toFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, f);
    QElapsedTimer t;
    t.start();
    ok = ok && curl_easy_perform(c) == CURLE_OK;
    ok = std::fclose(f) == 0 && ok;
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    curl_easy_cleanup(c);
    return seconds;
}

// One server's figures: the best of several runs, engine and libcurl alternating so
// that a busy moment hits both alike.
struct Figures {
    bool ok = false;
    double download = 1e30; // the engine's download step
    double fetch = 1e30; // the engine's whole fetch, request and controller's wait included
    double plain = 1e30; // libcurl's plain download
};

Figures measure(int port, const QString& folder, CTimingInterface& ui)
{
    CNoWaitClock clock;
    CTransferRequest request;
    request.kind = TransferKinds::TransactionLog;
    request.fetch = true;
    request.host = QStringLiteral("127.0.0.1");
    request.port = port;
    request.user = QStringLiteral("ftpuser");
    request.password = QStringLiteral("4837Tolvin");
    request.dataFolder = folder + QLatin1Char('/');

    Figures f;
    const QString ours = folder + QStringLiteral("/ours.txt");
    const QString theirs = folder + QStringLiteral("/plain.txt");
    f.ok = true;
    for (int run = 0; run < 9 && f.ok; ++run) {
        QFile::remove(ours);
        ui.downloadStart = ui.downloadEnd = 0;
        ui.clock.start();
        CFileTransfer transfer(request, &clock);
        const CFileTransfer::Result r = transfer.run(ours);
        f.ok = r.ok() && r.savedPath == ours && ui.downloadEnd > ui.downloadStart;
        f.fetch = std::min(f.fetch, double(ui.clock.nsecsElapsed()) / 1e9);
        f.download = std::min(f.download, double(ui.downloadEnd - ui.downloadStart) / 1e9);

        // The produced file stays on the server after the fetch: the same bytes.
        QFile::remove(theirs);
        bool plainOk = false;
        f.plain = std::min(f.plain, plainDownload(port, theirs, plainOk));
        const qint64 size = QFileInfo(ours).size();
        // Whole lines only: a log may end a line short of the size asked for.
        f.ok = f.ok && plainOk && size > kBytes - 256 && QFileInfo(theirs).size() == size;
    }
    return f;
}

// Reads a started server's output until it says it is ready or the time runs out.
QString readUntil(QProcess& server, const QByteArray& marker)
{
    QByteArray out;
    QDeadlineTimer deadline(30000);
    while (!out.contains(marker) && server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
        out += server.readAllStandardOutput();
    return QString::fromLatin1(out);
}

void stop(QProcess& server)
{
    server.terminate();
    if (!server.waitForFinished(5000))
        server.kill();
    server.waitForFinished(5000);
}

// brivane-sim with its FTP server on a free port; the controller works on a
// request in a few short steps so that the runs are not spent waiting.
int startSim(QProcess& sim)
{
    sim.start(QStringLiteral(BRIVANE_BIN_DIR "/brivane-sim"),
        { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--ftp-port"), QStringLiteral("0"),
            QStringLiteral("--ftp-work-ms"), QStringLiteral("5"), QStringLiteral("--ftp-log-bytes"),
            QString::number(kBytes) });
    if (!sim.waitForStarted(10000))
        return 0;
    const QString out = readUntil(sim, "brivane-sim: ready");
    return QRegularExpression(QStringLiteral("FTP on 127\\.0\\.0\\.1:(\\d+)")).match(out).captured(1).toInt();
}

// pyftpdlib with the controller's side of the fetch played by the test fixture.
int startFixture(QProcess& server, const QString& root)
{
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    server.start(python,
        { QStringLiteral(BRIVANE_SOURCE_DIR "/tests/filetransfer/ftp_fixture.py"), QStringLiteral("--root"), root,
            QStringLiteral("--size"), QString::number(kBytes), QStringLiteral("--changes"), QStringLiteral("1"),
            QStringLiteral("--interval"), QStringLiteral("0.01") });
    const QString out = readUntil(server, "\n");
    return out.startsWith(QLatin1String("ready ")) ? out.mid(6).trimmed().toInt() : 0;
}

// The speed target is on bytes per second (ours / libcurl's >= 0.9); as times
// that is ours / libcurl's <= 1 / 0.9, which printRatio's OK/OVER reads.
void report(const char* name, const Figures& f)
{
    const double mb = double(kBytes) / (1024.0 * 1024.0);
    printRatio(name, f.download, f.plain, 1.0 / 0.9);
    std::printf("%-40s %.0f MB/s vs libcurl %.0f MB/s  bytes/s ratio %.2f (target >= 0.90) %s\n", "  same, as speed",
        mb / f.download, mb / f.plain, f.plain / f.download, f.plain / f.download >= 0.9 ? "OK" : "UNDER");
    std::printf("%-40s %8.4f s (request and controller's wait included, for comparison)\n", "  whole fetch", f.fetch);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CTimingInterface ui;
    CUserInterface::install(&ui);

    Figures sim;
    {
        QTemporaryDir local;
        QProcess server;
        const int port = startSim(server);
        if (port <= 0) {
            std::printf("brivane-sim's FTP server did not start\n");
            return 1;
        }
        sim = measure(port, local.path(), ui);
        stop(server);
    }
    if (!sim.ok) {
        std::printf("a transfer from brivane-sim failed\n");
        return 1;
    }
    report("Fetch download step, brivane-sim", sim);

    // The second server is a cross-check, not a requirement of the run.
    QTemporaryDir root;
    QTemporaryDir local;
    QProcess server;
    const int port = startFixture(server, root.path());
    if (port <= 0) {
        std::printf("%-40s skipped (python3-pyftpdlib missing?)\n", "Fetch download step, pyftpdlib");
    } else {
        const Figures py = measure(port, local.path(), ui);
        if (py.ok)
            report("Fetch download step, pyftpdlib", py);
        else
            std::printf("%-40s a transfer failed\n", "Fetch download step, pyftpdlib");
    }
    stop(server);
    CUserInterface::install(nullptr);
    return 0;
}
