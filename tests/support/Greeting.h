#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

namespace testing {

// What a copy of this program sends first on every connection, alone: a command word that an
// older copy does not know, with the newest protocol its sender speaks and a nonce.
inline bool isGreeting(const QByteArray& bytes)
{
    static const QRegularExpression kGreeting(QStringLiteral("^\\$\\$cmd\\$\\$zvn-hello/03/[0-9a-f]{32}$"));
    return kGreeting.match(QString::fromLatin1(bytes)).hasMatch();
}

inline constexpr qsizetype kGreetingBytes = 52;

// Reads the greeting off a raw peer's socket; false when the first bytes are anything else.
inline bool readGreeting(QTcpSocket& socket)
{
    if (!QTest::qWaitFor([&] { return socket.bytesAvailable() >= kGreetingBytes; }))
        return false;
    return isGreeting(socket.read(kGreetingBytes));
}

}  // namespace testing
