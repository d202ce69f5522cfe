#pragma once

// Stands on the link between the program and brivane-sim and spoils a few of the
// exchanges, at random but repeatably (a seed): noise before an answer, a damaged
// answer, the command sent back as if by a loop-back cable, no answer, an answer
// that comes only after the program has given up on it, or the link lost at one
// frame. It works on a TCP connection or between two pseudo-terminals, on a thread
// of its own so that the program's blocking reads do not hold it up.

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

class FaultProxy {
public:
    enum Fault { Noise, BadChecksum, Echo, Silence, Late, Drop, FaultCount };
    static const char* name(int fault)
    {
        static const char* const names[] = { "noise", "bad checksum", "echo", "silence", "late", "drop" };
        return names[fault];
    }

    struct Plan {
        unsigned seed = 1;
        int percent = 0; // of the frames that get one of the faults below
        bool noise = true, badChecksum = true, echo = true, silence = true, late = true;
        int dropAtFrame = -1; // the link is lost when this command frame (from 1) comes
        int lateMs = 5000; // longer than the program waits for one answer
    };

    FaultProxy() = default;
    ~FaultProxy() { stop(); }
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    // Listens on a free loopback port; each connection to it is carried to simPort.
    bool startTcp(int simPort, const Plan& plan)
    {
        reset(plan);
        m_serial = false;
        m_simPort = simPort;
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
            || ::listen(m_listen, 4) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return false;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
        return true;
    }

    // A new pseudo-terminal whose device is linked at linkPath for the program, carried
    // to the simulator's serial device at simDevice.
    bool startPty(const QString& simDevice, const QString& linkPath, const Plan& plan)
    {
        reset(plan);
        m_serial = true;
        m_client = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_client < 0 || ::grantpt(m_client) != 0 || ::unlockpt(m_client) != 0)
            return false;
        const char* slave = ::ptsname(m_client);
        if (!slave)
            return false;
        // Held open so that the master never reads a hang-up between the program's opens.
        m_slaveHold = ::open(slave, O_RDWR | O_NOCTTY);
        m_sim = ::open(simDevice.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        if (m_slaveHold < 0 || m_sim < 0 || !makeRaw(m_slaveHold) || !makeRaw(m_sim))
            return false;
        ::unlink(linkPath.toLocal8Bit().constData());
        if (::symlink(slave, linkPath.toLocal8Bit().constData()) != 0)
            return false;
        m_linkPath = linkPath;
        m_thread = std::thread([this] { run(); });
        return true;
    }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int* fd : { &m_listen, &m_client, &m_sim, &m_slaveHold }) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
        if (!m_linkPath.isEmpty())
            ::unlink(m_linkPath.toLocal8Bit().constData());
        m_linkPath.clear();
    }

    int port() const { return m_port; }
    int frames() const { return m_frames; }
    // How often each fault was applied.
    std::array<int, FaultCount> counts() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_counts;
    }
    QString summary() const
    {
        const auto c = counts();
        QString s = QStringLiteral("%1 frames").arg(m_frames.load());
        for (int f = 0; f < FaultCount; ++f)
            s += QStringLiteral(", %1 %2").arg(c[size_t(f)]).arg(QLatin1String(name(f)));
        return s;
    }

private:
    using Clock = std::chrono::steady_clock;

    void reset(const Plan& plan)
    {
        stop();
        m_plan = plan;
        m_stop = false;
        m_frames = 0;
        m_dropped = false;
        m_held.clear();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_counts = {};
    }

    static bool makeRaw(int fd)
    {
        termios t {};
        if (::tcgetattr(fd, &t) != 0)
            return false;
        ::cfmakeraw(&t);
        return ::tcsetattr(fd, TCSANOW, &t) == 0;
    }

    // Cuts a byte stream into frames: "*" ... LF, or STX ... ETX followed by
    // `trailer` bytes. Bytes outside frames pass as they are.
    struct Splitter {
        explicit Splitter(int trailerBytes)
            : trailer(trailerBytes)
        {
        }
        int trailer;
        QByteArray pending;
        int after = -1; // trailer bytes still to come
        // Complete pieces: each either a frame or bytes between frames.
        void feed(const QByteArray& bytes, std::deque<std::pair<bool, QByteArray>>& out)
        {
            for (char c : bytes) {
                if (pending.isEmpty()) {
                    if (c == '*' || c == '\x02')
                        pending += c;
                    else
                        out.emplace_back(false, QByteArray(1, c));
                    continue;
                }
                pending += c;
                const bool mini = pending.at(0) == '\x02';
                if (after > 0) {
                    if (--after == 0)
                        flush(out);
                } else if (!mini && c == '\n') {
                    flush(out);
                } else if (mini && c == '\x03') {
                    after = trailer;
                    if (after == 0)
                        flush(out);
                }
            }
        }
        void flush(std::deque<std::pair<bool, QByteArray>>& out)
        {
            out.emplace_back(true, pending);
            pending.clear();
            after = -1;
        }
    };

    bool roll(bool allowed)
    {
        return allowed && int(m_random() % 1000) < m_plan.percent * 10 / 5; // the rate is shared by five faults
    }
    void count(Fault f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_counts[size_t(f)];
    }

    static bool writeAll(int fd, const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    // A command frame from the program.
    void command(const QByteArray& frame)
    {
        const int n = ++m_frames;
        if (m_plan.dropAtFrame > 0 && n >= m_plan.dropAtFrame) {
            if (n == m_plan.dropAtFrame)
                count(Drop);
            m_dropped = true;
            return;
        }
        if (roll(m_plan.echo)) {
            count(Echo);
            writeAll(m_client, frame);
            return;
        }
        if (roll(m_plan.silence)) {
            count(Silence);
            return;
        }
        writeAll(m_sim, frame);
    }

    // An answer frame from the simulator.
    void answer(QByteArray frame)
    {
        if (roll(m_plan.noise)) {
            count(Noise);
            frame.prepend("#~%&@!?$");
        }
        if (roll(m_plan.badChecksum)) {
            count(BadChecksum);
            if (frame.startsWith('\x02') && frame.size() >= 2)
                frame[frame.size() - 2] = char(frame.at(frame.size() - 2) ^ 0x5A);
            else
                frame.replace("\r\n", "\n"); // no carriage return: a damaged answer
        }
        if (roll(m_plan.late)) {
            count(Late);
            m_held.emplace_back(Clock::now() + std::chrono::milliseconds(m_plan.lateMs), frame);
            return;
        }
        writeAll(m_client, frame);
    }

    void closeTcpPair()
    {
        if (m_client >= 0)
            ::close(m_client);
        if (m_sim >= 0)
            ::close(m_sim);
        m_client = m_sim = -1;
        m_held.clear();
    }

    bool connectSim()
    {
        m_sim = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(m_simPort));
        const int one = 1;
        ::setsockopt(m_sim, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return m_sim >= 0 && ::connect(m_sim, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }

    void run()
    {
        m_random.seed(m_plan.seed);
        Splitter fromClient(m_serial ? 3 : 0);
        Splitter fromSim(2);
        char buf[4096];
        while (!m_stop) {
            if (!m_serial && m_client < 0) {
                pollfd l { m_listen, POLLIN, 0 };
                if (::poll(&l, 1, 50) <= 0)
                    continue;
                m_client = ::accept(m_listen, nullptr, nullptr);
                if (m_client < 0 || !connectSim()) {
                    closeTcpPair();
                    continue;
                }
                fromClient = Splitter(0);
                fromSim = Splitter(2);
            }
            int wait = 50;
            const auto now = Clock::now();
            while (!m_held.empty() && m_held.front().first <= now) {
                writeAll(m_client, m_held.front().second);
                m_held.pop_front();
            }
            if (!m_held.empty())
                wait = int(std::min<long long>(wait,
                    std::chrono::duration_cast<std::chrono::milliseconds>(m_held.front().first - now).count() + 1));
            pollfd fds[2] = { { m_client, POLLIN, 0 }, { m_sim, POLLIN, 0 } };
            if (::poll(fds, 2, wait) <= 0)
                continue;
            std::deque<std::pair<bool, QByteArray>> pieces;
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::read(m_client, buf, sizeof buf);
                if (n <= 0) {
                    if (!m_serial)
                        closeTcpPair();
                    else
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    continue;
                }
                fromClient.feed(QByteArray(buf, n), pieces);
                for (auto& [isFrame, bytes] : pieces) {
                    if (m_dropped)
                        break;
                    if (isFrame)
                        command(bytes);
                    else
                        writeAll(m_sim, bytes);
                }
                pieces.clear();
                if (m_dropped) {
                    // A TCP link is closed; a serial line just falls silent.
                    if (!m_serial) {
                        closeTcpPair();
                        m_plan.dropAtFrame = -1;
                        m_dropped = false;
                    }
                    continue;
                }
            }
            if (m_sim >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::read(m_sim, buf, sizeof buf);
                if (n <= 0) {
                    if (!m_serial)
                        closeTcpPair();
                    continue;
                }
                if (m_dropped)
                    continue;
                fromSim.feed(QByteArray(buf, n), pieces);
                for (auto& [isFrame, bytes] : pieces) {
                    if (isFrame)
                        answer(bytes);
                    else
                        writeAll(m_client, bytes);
                }
            }
        }
    }

    Plan m_plan;
    bool m_serial = false;
    int m_simPort = 0;
    int m_port = 0;
    int m_listen = -1;
    int m_client = -1;
    int m_sim = -1;
    int m_slaveHold = -1;
    QString m_linkPath;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_frames { 0 };
    bool m_dropped = false;
    std::mt19937 m_random;
    std::deque<std::pair<Clock::time_point, QByteArray>> m_held;
    mutable std::mutex m_mutex;
    std::array<int, FaultCount> m_counts {};
};
