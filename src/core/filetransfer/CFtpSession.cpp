/*
 * Wraps one libcurl easy handle as an FTP session on one account. open logs in with a bodiless
 * request to the login folder. Each later call fills a Transfer that tells the static callbacks
 * where bytes go or come from, then runs perform. perform resets and sets the shared options, runs
 * the request and turns a failure into m_error and the m_timedOut, m_loginRefused and m_stopped
 * flags. Listings and file heads collect into a capped buffer, downloads go to a sink, and uploads
 * read from a QIODevice.
 */
#include "core/filetransfer/CFtpSession.h"

#include <QBuffer>
#include <QIODevice>
#include <QUrl>

#include <curl/curl.h>
#include <mutex>

// Per-call state passed to onWrite and onRead through libcurl's data pointers: at most one of
// buffer, sink or source is set for a call, and the flags record why a callback ended the transfer
// so perform can name the cause.
struct CFtpSession::Transfer {
    // A listing or the head of a file: collected here, up to max bytes.
    QByteArray* buffer = nullptr;
    qsizetype max = 0;
    bool overflow = false;
    const std::function<bool(const char*, qsizetype)>* sink = nullptr;
    bool sinkStopped = false;
    QIODevice* source = nullptr;
    const std::function<bool(qint64)>* progress = nullptr;
    qint64 sent = 0;
    bool readFailed = false;
    bool progressStopped = false;
    // Option set for this transfer alone.
    std::function<void(CURL*)> setup;
};

namespace {

CURL* handle(void* p) { return static_cast<CURL*>(p); }

void globalInit()
{
    // curl_global_init runs once per process, however many sessions or threads reach this point.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CFtpSession::CFtpSession() = default;

CFtpSession::~CFtpSession() { close(); }

QByteArray CFtpSession::urlOf(const QString& path) const
{
    QByteArray url = "ftp://" + QUrl::toAce(m_account.host) + ':' + QByteArray::number(m_account.port) + '/';
    // The file lies in the login folder: the name is the URL's only path part.
    url += QUrl::toPercentEncoding(path);
    return url;
}

bool CFtpSession::open(const Account& account) { return open(account, Timeouts()); }

bool CFtpSession::open(const Account& account, const Timeouts& timeouts)
{
    // Opening again drops any earlier handle first.
    close();
    globalInit();
    m_account = account;
    m_timeouts = timeouts;
    m_curl = curl_easy_init();
    if (!m_curl) {
        m_error = QStringLiteral("Unable to start a file transfer session");
        return false;
    }
    Transfer t;
    // A request with no body on the empty path only connects and logs in, which proves the account
    // before any transfer.
    t.setup = [](CURL* c) { curl_easy_setopt(c, CURLOPT_NOBODY, 1L); };
    if (!perform(QString(), t)) {
        const QString error = m_error;
        close();
        m_error = error;
        return false;
    }
    return true;
}

void CFtpSession::close()
{
    if (m_curl) {
        curl_easy_cleanup(handle(m_curl));
        m_curl = nullptr;
    }
}

// Keeps the last non-blank server line, cut to 512 bytes, for lastResponse; returning the full
// count lets libcurl go on.
size_t CFtpSession::onHeader(char* data, size_t size, size_t count, void* self)
{
    auto* s = static_cast<CFtpSession*>(self);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (!line.isEmpty())
        s->m_lastLine = line.left(512);
    return size * count;
}

size_t CFtpSession::onWrite(char* data, size_t size, size_t count, void* transfer)
{
    auto* t = static_cast<Transfer*>(transfer);
    const qsizetype n = qsizetype(size * count);
    // Buffer mode: with max 255, 200 bytes held and 100 arriving, room is 55; those 55 are kept,
    // overflow is set, and returning 0 makes libcurl end the transfer with a write error.
    if (t->buffer) {
        const qsizetype room = t->max - t->buffer->size();
        if (n > room) {
            t->buffer->append(data, room);
            t->overflow = true;
            return 0;
        }
        t->buffer->append(data, n);
        return size_t(n);
    }
    // Sink mode: a false from the sink stops the transfer the same way; with neither a buffer nor
    // a sink set, the bytes are dropped.
    if (t->sink && !(*t->sink)(data, n)) {
        t->sinkStopped = true;
        return 0;
    }
    return size_t(n);
}

size_t CFtpSession::onRead(char* data, size_t size, size_t count, void* transfer)
{
    auto* t = static_cast<Transfer*>(transfer);
    // A read of 0 at the end of the source ends the upload normally; a negative read or a false
    // from progress aborts it.
    const qint64 n = t->source->read(data, qint64(size * count));
    if (n < 0) {
        t->readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    t->sent += n;
    if (t->progress && *t->progress && !(*t->progress)(t->sent)) {
        t->progressStopped = true;
        return CURL_READFUNC_ABORT;
    }
    return size_t(n);
}

bool CFtpSession::perform(const QString& path, Transfer& t)
{
    m_error.clear();
    m_timedOut = false;
    m_loginRefused = false;
    m_stopped = false;
    m_lastLine.clear();
    if (!m_curl) {
        m_error = QStringLiteral("Not connected");
        return false;
    }
    CURL* c = handle(m_curl);
    // A reset keeps the open connection, so the next transfer needs no new login.
    curl_easy_reset(c);
    // The error buffer lives on this stack frame, which is why the option is cleared again after
    // the call.
    char errorBuffer[CURL_ERROR_SIZE] = { 0 };
    const QByteArray url = urlOf(path);
    const QByteArray user = m_account.user.toUtf8();
    const QByteArray password = m_account.password.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    // Active mode with PORT: the server connects back to the address we talk from.
    curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    // With EPRT off, the plain PORT command is used.
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPRT, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(m_timeouts.connectMs));
    // ACCEPTTIMEOUT bounds the wait for the server's active-mode data connection; the response
    // timeout is in whole seconds, at least one, so 2500 ms gives 2 s.
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, long(m_timeouts.responseMs));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(qMax(1, m_timeouts.responseMs / 1000)));
    // A speed under 1 byte per second for stallMs, in whole seconds and at least one, aborts a
    // stalled transfer.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(qMax(1, m_timeouts.stallMs / 1000)));
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &CFtpSession::onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CFtpSession::onWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &CFtpSession::onRead);
    curl_easy_setopt(c, CURLOPT_READDATA, &t);
    // The call's own options are set last, so they can add to or override the shared ones.
    if (t.setup)
        t.setup(c);

    const CURLcode rc = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    if (rc == CURLE_OK)
        return true;
    // A timeout on the control or data connection sets m_timedOut; an overflow or a local read
    // error takes precedence over libcurl's text.
    m_stopped = t.sinkStopped || t.progressStopped;
    m_timedOut = rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_FTP_ACCEPT_TIMEOUT;
    m_loginRefused = rc == CURLE_LOGIN_DENIED;
    if (t.overflow)
        m_error = QStringLiteral("The server's answer is longer than expected");
    else if (t.readFailed)
        m_error = QStringLiteral("Unable to read the file to send");
    else
        m_error = QString::fromLocal8Bit(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
    return false;
}

bool CFtpSession::list(const QByteArray& command, QByteArray& out, qsizetype maxBytes)
{
    out.clear();
    Transfer t;
    t.buffer = &out;
    t.max = maxBytes;
    // The command replaces the default listing request; the empty path lists the login folder.
    t.setup = [&command](CURL* c) { curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, command.constData()); };
    return perform(QString(), t);
}

bool CFtpSession::readHead(const QString& name, int maxBytes, QByteArray& out)
{
    out.clear();
    // A zero or negative maxBytes returns an empty head without contacting the server.
    if (maxBytes <= 0)
        return true;
    Transfer t;
    t.buffer = &out;
    t.max = maxBytes;
    // The byte range is inclusive: maxBytes 255 asks for "0-254".
    const QByteArray range = "0-" + QByteArray::number(maxBytes - 1);
    t.setup = [&range](CURL* c) { curl_easy_setopt(c, CURLOPT_RANGE, range.constData()); };
    return perform(name, t);
}

bool CFtpSession::download(const QString& name, const std::function<bool(const char*, qsizetype)>& sink)
{
    Transfer t;
    t.sink = &sink;
    // A log may still grow while it is read: take every byte the server sends
    // rather than stopping at the size it gave before.
    t.setup = [](CURL* c) { curl_easy_setopt(c, CURLOPT_IGNORE_CONTENT_LENGTH, 1L); };
    return perform(name, t);
}

bool CFtpSession::upload(const QString& name, QIODevice& source, const std::function<bool(qint64)>& progress)
{
    Transfer t;
    t.source = &source;
    t.progress = &progress;
    // The size announced ahead is what remains from the current position; a sequential device
    // announces none.
    const qint64 size = source.isSequential() ? -1 : source.size() - source.pos();
    t.setup = [size](CURL* c) {
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        if (size >= 0)
            curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    };
    return perform(name, t);
}

bool CFtpSession::uploadBytes(const QString& name, const QByteArray& bytes)
{
    // QBuffer needs a non-const array, so the bytes are copied first.
    QByteArray copy = bytes;
    QBuffer source(&copy);
    source.open(QIODevice::ReadOnly);
    return upload(name, source);
}

bool CFtpSession::rename(const QString& from, const QString& to)
{
    // RNFR and RNTO are sent as quote commands before a bodiless request on the login folder.
    curl_slist* commands = nullptr;
    commands = curl_slist_append(commands, ("RNFR " + from.toLocal8Bit()).constData());
    commands = curl_slist_append(commands, ("RNTO " + to.toLocal8Bit()).constData());
    Transfer t;
    t.setup = [commands](CURL* c) {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(c, CURLOPT_QUOTE, commands);
    };
    const bool ok = perform(QString(), t);
    // The handle's quote option is cleared before the list is freed, so the handle never points at
    // freed memory.
    if (m_curl)
        curl_easy_setopt(handle(m_curl), CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(commands);
    return ok;
}

QString CFtpSession::lastResponse() const
{
    // The server's last line when there is one, otherwise the local error text.
    return m_lastLine.isEmpty() ? m_error : QString::fromLocal8Bit(m_lastLine);
}
