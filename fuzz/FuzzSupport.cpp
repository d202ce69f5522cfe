/*
 * Prepares a process once for the fuzz targets: a core application, a user interface that shows
 * nothing, the data folder, and a scratch folder. It also provides a port fed from a fixed run of
 * bytes, a way to open raw bytes as an in-memory SQLite database, and the loading of the shared
 * metadata. Targets call init() first; until then scratchFolder() falls back to the system
 * temporary folder.
 */
#include "FuzzSupport.h"

#include "core/app/CDataFolder.h"
#include "core/db/CDbSQLite.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace {

// Progress that remembers only its position and never reports a cancel.
class CQuietProgress : public CProgress {
public:
    void setText(const QString&) override { }
    void setRange(int, int, int) override { }
    void setPos(int pos) override { m_pos = pos; }
    int pos() const override { return m_pos; }
    bool pump() override { return true; }
    bool cancelled() const override { return false; }

private:
    int m_pos = 0;
};

} // namespace

std::unique_ptr<CProgress> CQuietUserInterface::beginProgress(const QString&)
{
    return std::make_unique<CQuietProgress>();
}

// If end is a byte value from 0 to 255, the read stops after that byte: with input "AB\n" and end
// '\n', it returns 3. If the input runs out before that byte, or max bytes arrive without it, any
// partial bytes are dropped, the status is set to Timeout or ProtocolError, and the read returns
// 0. If end is outside that range, the read returns up to max bytes. It also returns whatever it
// has once the input runs out, or at once on a network stream. An empty read sets Timeout.
int FuzzStream::read(QByteArray& out, int max, int end)
{
    out.clear();
    const bool delimited = end >= 0 && end <= 255;
    while (out.size() < max) {
        if (m_at >= m_input.size()) {
            if (!delimited && !out.isEmpty())
                return int(out.size());
            m_status = Timeout;
            out.clear();
            return 0;
        }
        const char c = m_input.at(m_at++);
        out += c;
        ++m_bytesRead;
        if (delimited && quint8(c) == end)
            return int(out.size());
        if (m_network && !delimited && m_at >= m_input.size())
            return int(out.size());
    }
    if (delimited) {
        m_status = ProtocolError;
        out.clear();
        return 0;
    }
    return int(out.size());
}

namespace FuzzSupport {

namespace {
    std::unique_ptr<QTemporaryDir> g_scratch;
}

void init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // QCoreApplication keeps references to argc and argv, so they must be static. The application
    // is created once and kept for the whole process.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    new QCoreApplication(argc, argv);
    static CQuietUserInterface ui;
    CUserInterface::install(&ui);
    qputenv("BRIVANE_DATA_DIR", dataFolder().toLocal8Bit());
    CDataFolder::setCurrent(dataFolder() + QLatin1Char('/'));
    g_scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/brivane-fuzz-XXXXXX"));
}

QString dataFolder()
{
    const QByteArray env = qgetenv("BRIVANE_FUZZ_DATA_DIR");
    return env.isEmpty() ? QStringLiteral(BRIVANE_SHARE_DIR) : QString::fromLocal8Bit(env);
}

QString scratchFolder() { return g_scratch ? g_scratch->path() : QDir::tempPath(); }

bool openImage(CDbSQLite& db, const uint8_t* data, size_t size)
{
    if (!db.open(QStringLiteral(":memory:")))
        return false;
    // At least one byte is allocated so that empty input still has a buffer. FREEONCLOSE hands the
    // buffer to SQLite, and RESIZEABLE lets the database grow beyond the input's size.
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(size ? size : 1));
    if (!copy)
        return false;
    if (size)
        std::memcpy(copy, data, size);
    const int rc = sqlite3_deserialize(db.handle(), "main", copy, sqlite3_int64(size), sqlite3_int64(size),
        SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    return rc == SQLITE_OK;
}

} // namespace FuzzSupport

#include "core/model/CMetadata.h"

#include <cstdio>
#include <cstdlib>

void FuzzSupport::loadMetadata()
{
    if (CMetadata::instance().isLoaded())
        return;
    CDbSQLite db;
    QString problem;
    // A load that reports any problem text counts as a failure too.
    if (!db.openExisting(dataFolder() + QStringLiteral("/DefaultTK4.dat"), true)
        || !CMetadata::instance().load(db, &problem) || !problem.isEmpty()) {
        std::fprintf(stderr, "No metadata from %s: %s\n", qPrintable(dataFolder()), qPrintable(problem));
        std::abort();
    }
}
