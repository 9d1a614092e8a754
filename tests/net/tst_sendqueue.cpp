#include "net/tcp/SendQueue.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

// The send queue over a real connection whose peer does not read yet, so that what is written
// stays unacknowledged: in the plain protocol the next message waits for it, in frames nothing
// waits; either way the peer reads every byte in the order sent.
class tst_sendqueue : public QObject {
    Q_OBJECT
private slots:
    void framesDoNotWait();
};

void tst_sendqueue::framesDoNotWait()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket writer;
    writer.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(writer.waitForConnected(5000));
    QTRY_VERIFY(server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> reader(server.nextPendingConnection());
    // What the peer has not read fills its window and the system's buffers: the rest stays
    // unacknowledged, and some of it in the socket's own buffer.
    const QByteArray flood(32 * 1024 * 1024, 'f');

    net::SendQueue queue(nullptr);
    queue.attach(&writer);
    queue.send(flood);
    QCOMPARE(queue.waiting(), 0);
    queue.send("plain one");
    queue.send("plain two");
    QCOMPARE(queue.waiting(), 2);

    // Frames from now on: what waited goes, in order, and what follows goes at once.
    queue.writeAtOnce();
    QCOMPARE(queue.waiting(), 0);
    queue.send("framed");
    QCOMPARE(queue.waiting(), 0);

    QByteArray read;
    const QByteArray expected = flood + "plain oneplain twoframed";
    QTRY_VERIFY_WITH_TIMEOUT((read += reader->readAll()).size() >= expected.size(), 20000);
    QVERIFY(read == expected);

    // Another connection waits again.
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(second.waitForConnected(5000));
    QTRY_VERIFY(server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> secondReader(server.nextPendingConnection());
    queue.attach(&second);
    queue.send(flood);
    queue.send("plain");
    QCOMPARE(queue.waiting(), 1);
}

QTEST_MAIN(tst_sendqueue)
#include "tst_sendqueue.moc"
