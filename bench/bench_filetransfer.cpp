// Fetching a 20 MB transaction log from an FTP server on loopback (pyftpdlib with the
// controller's side of the fetch played by the test fixture), in bytes per second,
// against libcurl's own plain download of the same file in the same run.
#include "core/app/CUserInterface.h"
#include "core/filetransfer/CFileTransfer.h"
#include "core/filetransfer/CTransferClock.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    QTemporaryDir local;

    QProcess server;
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    server.start(python,
        { QStringLiteral(BRIVANE_SOURCE_DIR "/tests/filetransfer/ftp_fixture.py"), QStringLiteral("--root"),
            root.path(), QStringLiteral("--size"), QString::number(kBytes), QStringLiteral("--changes"),
            QStringLiteral("1"), QStringLiteral("--interval"), QStringLiteral("0.01") });
    QByteArray out;
    QDeadlineTimer deadline(20000);
    while (!out.contains('\n') && server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
        out += server.readAllStandardOutput();
    if (!out.startsWith("ready ")) {
        std::printf("the loopback FTP server did not start (python3-pyftpdlib missing?)\n");
        return 1;
    }
    const int port = out.mid(6).trimmed().toInt();

    CTimingInterface ui;
    CUserInterface::install(&ui);
    CNoWaitClock clock;
    CTransferRequest request;
    request.kind = 10; // transaction log
    request.fetch = true;
    request.host = QStringLiteral("127.0.0.1");
    request.port = port;
    request.user = QStringLiteral("ftpuser");
    request.password = QStringLiteral("4837Tolvin");
    request.dataFolder = local.path() + QLatin1Char('/');

    double fetchBest = 1e30;
    double downloadBest = 1e30;
    double plainBest = 1e30;
    const QString ours = local.filePath(QStringLiteral("ours.txt"));
    const QString theirs = local.filePath(QStringLiteral("plain.txt"));
    bool ok = true;
    for (int run = 0; run < 9 && ok; ++run) {
        QFile::remove(ours);
        ui.clock.start();
        CFileTransfer transfer(request, &clock);
        ok = transfer.run(ours).ok() && QFileInfo(ours).size() == kBytes;
        fetchBest = std::min(fetchBest, double(ui.clock.nsecsElapsed()) / 1e9);
        downloadBest = std::min(downloadBest, double(ui.downloadEnd - ui.downloadStart) / 1e9);

        QFile::remove(theirs);
        bool plainOk = false;
        plainBest = std::min(plainBest, plainDownload(port, theirs, plainOk));
        ok = ok && plainOk && QFileInfo(theirs).size() == kBytes;
    }
    CUserInterface::install(nullptr);
    server.kill();
    server.waitForFinished(5000);
    if (!ok) {
        std::printf("a transfer failed\n");
        return 1;
    }

    const double mb = double(kBytes) / (1024.0 * 1024.0);
    const double ratio = plainBest / downloadBest;
    std::printf("20 MB transaction log: download step %.3f s (%.0f MB/s), whole fetch %.3f s; libcurl alone %.3f s "
                "(%.0f MB/s)\n",
        downloadBest, mb / downloadBest, fetchBest, plainBest, mb / plainBest);
    std::printf("%-40s ratio %.2f (target >= 0.90) %s\n", "Fetch download bytes per second", ratio,
        ratio >= 0.9 ? "OK" : "UNDER");
    std::printf(
        "%-40s ratio %.2f (for comparison)\n", "  whole fetch, request and wait included", plainBest / fetchBest);
    return 0;
}
