// A peer floods the real program's connection panel over loopback with chat messages while the
// chat page is in view. Reports the longest time the event loop could not run (a menu would
// have waited as long to open), the program's CPU while the flood lasted, and its resident
// memory before the flood, at its peak, and after the chat box is cleared.
//   chatflood_bench [--megabytes N] [--line-length N] [--message-bytes N] [--pause-us N]
//                   [--timeout-s N] [--smoke]
// Defaults: 20 MB of messages of one line of 1000 characters. With --message-bytes 65536 each
// message is as long as the longest arrival and holds 65 such lines: as the peer writes faster
// than the program reads, every arrival then starts with a tag and shows whole, the most a
// flood can put into the chat box. --pause-us paces the peer (a pause after each message), so
// that the program keeps up and nearly every message starts an arrival and shows. --smoke
// floods 1 MB, to check that the benchmark runs to its end.
//
// Every step has a bounded wait: one that does not happen within --timeout-s seconds (default
// 120) ends the benchmark with an error and no figures.
#include "game/Startup.h"
#include "game/frmMain.h"
#include "net/frmConnPanel.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "BenchReport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr double kGrowthGoalMiB = 20;
constexpr double kAfterClearGoalMiB = 5;
constexpr double kCpuGoal = 0.5;
constexpr double kStallGoalMs = 50;

qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The peak resident memory from here on: Linux sets the high-water mark back to the current
// resident size.
bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Flood {
    quint16 port = 0;
    qint64 bytes = 0;
    int lineLength = 1000;
    qint64 messageBytes = 0;
    int pauseUs = 0;
    // Set by the benchmark to end the peer early.
    std::atomic<bool> stop = false;
    // Set by the peer: it has sent the whole flood, and it has closed the connection.
    std::atomic<bool> sentAll = false;
    std::atomic<bool> done = false;
    std::string failure;
    // The peer's own CPU, which is not the program's.
    double peerCpuSeconds = 0;
};

// Waits until the socket can take more, or the flood is to stop; false then.
bool writable(int socket, const Flood& flood)
{
    while (!flood.stop) {
        pollfd watched{socket, POLLOUT, 0};
        const int ready = ::poll(&watched, 1, 100);
        if (ready > 0)
            return (watched.revents & POLLOUT) != 0;
        if (ready < 0 && errno != EINTR)
            return false;
    }
    return false;
}

// The peer: one message after another, each a tag and lines of letters of lineLength characters
// joined by CR LF, messageBytes bytes in all, then it closes the connection.
void runPeer(Flood& flood)
{
    const int peer = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(flood.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        flood.failure = std::string("the peer could not connect: ") + std::strerror(errno);
    } else {
        QByteArray message = "$$msg$$";
        for (int i = 0; message.size() < flood.messageBytes; ++i) {
            if (i > 0 && i % flood.lineLength == 0)
                message += "\r\n";
            message += char('a' + i % 26);
        }
        message.truncate(flood.messageBytes);
        for (qint64 sent = 0; sent < flood.bytes && flood.failure.empty();) {
            // A message goes out whole, however many writes it takes.
            for (qsizetype from = 0; from < message.size();) {
                if (!writable(peer, flood)) {
                    flood.failure = flood.stop ? "the peer was stopped" : "the peer's socket failed";
                    break;
                }
                const ssize_t n = ::send(peer, message.constData() + from, size_t(message.size() - from),
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
                if (n <= 0) {
                    flood.failure = std::string("the peer could not send: ") + std::strerror(errno);
                    break;
                }
                from += n;
                sent += n;
            }
            if (flood.pauseUs > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(flood.pauseUs));
        }
        flood.sentAll = flood.failure.empty();
        // A peer that never hangs up, as a broken one would: the benchmark must not wait for it
        // without end.
        while (faultInjected("chatflood") && !flood.stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(peer);
    flood.peerCpuSeconds = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    flood.done = true;
}

struct Figures {
    qint64 before = 0;
    qint64 peak = 0;
    qint64 afterClear = 0;
    qint64 longestStallUs = 0;
    qint64 floodMs = 0;
    double programCpuSeconds = 0;
    int shownBlocks = 0;
};

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    Flood flood;
    qint64 megabytes = 20;
    qint64 messageBytes = -1;
    int timeoutS = 120;
    for (int i = 1; i < argc; ++i) {
        const bool valued = i + 1 < argc;
        if (qstrcmp(argv[i], "--smoke") == 0)
            megabytes = 1;
        else if (valued && qstrcmp(argv[i], "--megabytes") == 0)
            megabytes = QByteArray(argv[++i]).toLongLong();
        else if (valued && qstrcmp(argv[i], "--line-length") == 0)
            flood.lineLength = QByteArray(argv[++i]).toInt();
        else if (valued && qstrcmp(argv[i], "--pause-us") == 0)
            flood.pauseUs = QByteArray(argv[++i]).toInt();
        else if (valued && qstrcmp(argv[i], "--message-bytes") == 0)
            messageBytes = QByteArray(argv[++i]).toLongLong();
        else if (valued && qstrcmp(argv[i], "--timeout-s") == 0)
            timeoutS = std::max(1, QByteArray(argv[++i]).toInt());
        else {
            std::fprintf(stderr,
                         "usage: %s [--megabytes N] [--line-length N] [--message-bytes N] [--pause-us N] "
                         "[--timeout-s N] [--smoke]\n",
                         argv[0]);
            return 2;
        }
    }
    flood.lineLength = std::max(flood.lineLength, 1);
    flood.messageBytes = messageBytes < 8 ? 7 + flood.lineLength : messageBytes;
    flood.bytes = megabytes * 1000 * 1000;

    std::thread peer;
    Figures figures;
    std::string failure;
    QTimer probe;
    QElapsedTimer clock;
    qint64 lastTickUs = 0;
    double cpuBefore = 0;
    // Qt's own options are taken out of argv by the program; ours mean nothing to it.
    int programArgc = 1;
    const int status = game::runProgram(programArgc, argv, [&](frmMain& window) {
        const auto fail = [&](std::string why) {
            failure = std::move(why);
            flood.stop = true;
            QCoreApplication::exit(1);
        };
        // The whole benchmark, whatever step it hangs in.
        QTimer::singleShot(std::chrono::seconds(timeoutS), &window, [&, fail, timeoutS] {
            const char* step = !peer.joinable()       ? "the panel did not listen"
                               : !flood.sentAll       ? "the peer could not send its flood"
                               : !flood.done          ? "the peer did not hang up"
                               : figures.floodMs == 0 ? "the panel did not see the flood end (the peer's close)"
                                                      : "the chat box was not cleared";
            fail(std::string(step) + " within " + std::to_string(timeoutS) + " s");
        });
        QTimer::singleShot(0, &window, [&, fail] {
            window.mnuView2p->trigger();
            frmConnPanel& panel = window.connectionPanel();
            panel.txtPort->setText(QStringLiteral("0"));
            panel.cmdConnect->click();
            panel.SSTab1->setCurrentIndex(1);
            if (panel.wsTic.State() != net::Winsock::sckListening || panel.wsTic.LocalPort <= 0) {
                fail("the panel did not listen");
                return;
            }
            flood.port = quint16(panel.wsTic.LocalPort);

            // The event loop's pulse: a tick every millisecond, and the longest gap between two.
            probe.setTimerType(Qt::PreciseTimer);
            probe.setInterval(1);
            QObject::connect(&probe, &QTimer::timeout, &window, [&] {
                const qint64 now = clock.nsecsElapsed() / 1000;
                figures.longestStallUs = std::max(figures.longestStallUs, now - lastTickUs);
                lastTickUs = now;
            });

            QTimer::singleShot(500, &window, [&, fail] {
                figures.before = statusKiB("VmRSS:");
                if (figures.before <= 0 || !resetPeak()) {
                    fail("cannot read the resident memory from /proc/self");
                    return;
                }
                cpuBefore = processCpuSeconds();
                clock.start();
                lastTickUs = 0;
                probe.start();
                peer = std::thread(runPeer, std::ref(flood));
                auto* watch = new QTimer(&window);
                QObject::connect(watch, &QTimer::timeout, &window, [&, watch, fail] {
                    if (flood.done && !flood.failure.empty()) {
                        watch->stop();
                        fail(flood.failure);
                        return;
                    }
                    // The flood is over once the peer has sent it all and the panel has read
                    // it to the end, which it knows by the peer's close.
                    const qint16 state = panel.wsTic.State();
                    if (!flood.done || state == net::Winsock::sckConnected || state == net::Winsock::sckListening)
                        return;
                    watch->stop();
                    figures.floodMs = clock.elapsed();
                    figures.programCpuSeconds = processCpuSeconds() - cpuBefore - flood.peerCpuSeconds;
                    figures.peak = statusKiB("VmHWM:");
                    QTimer::singleShot(500, &window, [&] {
                        probe.stop();
                        figures.peak = std::max(figures.peak, statusKiB("VmHWM:"));
                        figures.shownBlocks = panel.txtIncoming->blockCount();
                        panel.cmdClearChat->click();
                        QTimer::singleShot(500, &window, [&] {
                            figures.afterClear = statusKiB("VmRSS:");
                            // Not quit(): that asks the windows to close, and the panel,
                            // which has no close box, refuses.
                            QCoreApplication::exit(0);
                        });
                    });
                });
                watch->start(10);
            });
        });
    });
    flood.stop = true;
    if (peer.joinable())
        peer.join();
    if (!failure.empty())
        return benchFailed("chatflood_bench", failure);
    if (status != 0)
        return benchFailed("chatflood_bench", "the program ended with status " + std::to_string(status));
    if (figures.floodMs <= 0 || figures.peak <= 0 || figures.afterClear <= 0)
        return benchFailed("chatflood_bench", "the flood was not measured");

    const auto mib = [](qint64 kib) { return double(kib) / 1024; };
    const auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
    const double growth = mib(figures.peak - figures.before);
    const double afterClear = mib(figures.afterClear - figures.before);
    const double cpu = figures.programCpuSeconds / (double(figures.floodMs) / 1000);
    const double stallMs = double(figures.longestStallUs) / 1000;
    std::printf("flood of %lld MB in messages of %lld bytes, lines of %d characters, %d us apart, read in %lld ms\n",
                megabytes, flood.messageBytes, flood.lineLength, flood.pauseUs, figures.floodMs);
    std::printf("blocks in the chat box      %7d\n", figures.shownBlocks);
    std::printf("longest event-loop stall   %8.1f ms (goal <= %.0f ms: %s)\n", stallMs, kStallGoalMs,
                verdict(stallMs <= kStallGoalMs));
    std::printf("program CPU while flooded  %8.1f %% of one core (goal <= %.0f %%: %s)\n", cpu * 100, kCpuGoal * 100,
                verdict(cpu <= kCpuGoal));
    std::printf("RSS before                 %8.1f MiB\n", mib(figures.before));
    std::printf("RSS peak                   %8.1f MiB (+%.1f; goal <= +%.0f: %s)\n", mib(figures.peak), growth,
                kGrowthGoalMiB, verdict(growth <= kGrowthGoalMiB));
    std::printf("RSS after Clear            %8.1f MiB (+%.1f; goal <= +%.0f: %s)\n", mib(figures.afterClear), afterClear,
                kAfterClearGoalMiB, verdict(afterClear <= kAfterClearGoalMiB));
    return 0;
}
