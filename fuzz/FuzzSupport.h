#pragma once

#include "core/app/CUserInterface.h"
#include "core/link/ComStream.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

class CDbSQLite;

namespace FuzzSupport {

// Once per process: a core application, a user interface that answers everything
// at once and shows nothing, and the data folder of the build.
void init();
QString dataFolder();
// A folder of this process's own that targets may write files into.
QString scratchFolder();

// Opens the bytes as a database held in memory; false when SQLite refuses them.
bool openImage(CDbSQLite& db, const uint8_t* data, size_t size);

} // namespace FuzzSupport

// Answers "OK" to everything and never cancels.
class CQuietUserInterface : public CUserInterface {
public:
    int message(const QString&, const QString&, MsgButtons, MsgIcon) override { return IDOK; }
    std::unique_ptr<CProgress> beginProgress(const QString& title) override;
    int chooseEntry(const QString&, const QStringList& entries) override { return entries.isEmpty() ? -1 : 0; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void setStatusText(const QString&) override { }
    void pumpEvents() override { }
};

// A port whose input is a fixed run of bytes. When they run out every read times
// out at once, as a controller that fell silent would, without any waiting.
class FuzzStream : public ComStream {
public:
    FuzzStream(bool network, QByteArray input)
        : ComStream(network ? 7734 : 3)
        , m_network(network)
        , m_input(std::move(input))
    {
        m_open = true;
    }

    // Bytes that arrive only after the next write (an answer to a command).
    void setInput(QByteArray input)
    {
        m_input = std::move(input);
        m_at = 0;
    }
    qsizetype unread() const { return m_input.size() - m_at; }

    bool write(const QByteArray& bytes) override
    {
        m_bytesWritten += bytes.size();
        return true;
    }
    int read(QByteArray& out, int max, int end) override;
    QString describe(quint8) const override { return QStringLiteral("fuzz"); }
    bool skipsChecksum() const override { return m_network; }
    int dataBits() const override { return 8; }
    void runSettingsDialog() override { }
    void setTimeout(int) override { }

private:
    bool m_network;
    QByteArray m_input;
    qsizetype m_at = 0;
};

namespace FuzzSupport {
// Loads the process-wide parameter metadata from the default configuration, as
// start-up does; aborts when it cannot, since no input could then be read.
void loadMetadata();
} // namespace FuzzSupport
