#include "net/tcp/DeadLink.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <mstcpip.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace net {

#ifdef Q_OS_WIN

// Older SDK headers lack it; the value is the system's.
#ifndef TCP_MAXRT
#define TCP_MAXRT 5
#endif

bool noticeDeadLink(qintptr descriptor, const DeadLinkTimes& times)
{
    const auto s = SOCKET(descriptor);
    tcp_keepalive values{};
    values.onoff = 1;
    values.keepalivetime = ULONG(times.keepIdleSeconds * 1000);
    values.keepaliveinterval = ULONG(times.keepIntervalSeconds * 1000);
    DWORD returned = 0;
    const bool keepalive =
        WSAIoctl(s, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr) == 0;
    // Seconds for which unacknowledged data is retransmitted before the connection is dropped.
    const DWORD maxRetransmit = DWORD(times.deadLinkSeconds);
    const bool retransmit = setsockopt(s, IPPROTO_TCP, TCP_MAXRT, reinterpret_cast<const char*>(&maxRetransmit),
                                       sizeof maxRetransmit) == 0;
    return keepalive && retransmit;
}

#else

bool noticeDeadLink(qintptr descriptor, const DeadLinkTimes& times)
{
    const int fd = int(descriptor);
    auto set = [fd](int level, int option, int value) {
        return setsockopt(fd, level, option, &value, sizeof value) == 0;
    };
    // Keepalive alone uses the system's two-hour idle time, and Linux holds its probes back
    // while data is unacknowledged: the user time-out covers that case.
    bool ok = set(SOL_SOCKET, SO_KEEPALIVE, 1);
    ok = set(IPPROTO_TCP, TCP_KEEPIDLE, times.keepIdleSeconds) && ok;
    ok = set(IPPROTO_TCP, TCP_KEEPINTVL, times.keepIntervalSeconds) && ok;
    ok = set(IPPROTO_TCP, TCP_KEEPCNT, times.keepCount) && ok;
    ok = set(IPPROTO_TCP, TCP_USER_TIMEOUT, times.deadLinkSeconds * 1000) && ok;
    return ok;
}

#endif

}  // namespace net
