/*
 * Checks how an invitation link is parsed, built, pasted into the host field and offered to the
 * user in a sentence. The tables in links_data and line_data hold the cases, and links and line
 * run once for each row. linkRoundTrip ties building and parsing together, so a link made for a
 * host must read back as the same host and port. The functions are called directly with plain
 * values, with no network or router involved, and the router's answer is a filled-in RouterReport.
 */
#include "net/HostText.h"
#include "net/InviteLine.h"
#include "net/Invitation.h"

#include <QTest>

// The invitation a host hands on, read strictly, and the host's line that offers it.
class tst_invitation : public QObject {
    Q_OBJECT
private slots:
    void links_data();
    void links();
    void linkRoundTrip_data();
    void linkRoundTrip();
    void pastedIntoHostName();
    void line_data();
    void line();
};

using Fault = net::InvitationFault;
// Columns of these types pass through QVariant, so Qt's meta-type system has to know both enums.
// Fault is only an alias, and this declaration serves it too.
Q_DECLARE_METATYPE(net::InvitationFault)
Q_DECLARE_METATYPE(net::RouterAnswer)

void tst_invitation::links_data()
{
    // A refused link expects an empty host and port 0, so no part of it can be used by mistake.
    // Where a link has several faults the row also fixes which one is reported, so reordering the
    // parser's checks can change results here.
    QTest::addColumn<QString>("link");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("IPv4") << "zorvane://198.51.100.7:11001" << Fault::None << "198.51.100.7" << 11001;
    QTest::newRow("name") << "zorvane://game.example.org:1001" << Fault::None << "game.example.org" << 1001;
    // The brackets belong to the link, not to the host, and are dropped. The address is otherwise
    // kept as written: the full form two rows below is not shortened.
    QTest::newRow("IPv6") << "zorvane://[2001:db8::7]:11001" << Fault::None << "2001:db8::7" << 11001;
    QTest::newRow("IPv6, IPv4 tail") << "zorvane://[::ffff:192.0.2.1]:5" << Fault::None << "::ffff:192.0.2.1" << 5;
    QTest::newRow("full IPv6") << "zorvane://[2001:db8:0:0:0:0:0:1]:1" << Fault::None << "2001:db8:0:0:0:0:0:1" << 1;
    QTest::newRow("capital scheme") << "ZORVANE://host:2" << Fault::None << "host" << 2;
    // One slash after the port is accepted, and 65535 is the highest port. A second slash makes it
    // ExtraParts, as a row below shows.
    QTest::newRow("trailing slash") << "zorvane://host:65535/" << Fault::None << "host" << 65535;
    // White space is dropped at the ends only; a tab or line break inside the link is an
    // OddCharacter.
    QTest::newRow("pasted with its line end") << " zorvane://host:80\r\n" << Fault::None << "host" << 80;

    QTest::newRow("other scheme") << "http://host:80" << Fault::NotAnInvitation << "" << 0;
    QTest::newRow("file scheme") << "file:///etc/passwd" << Fault::NotAnInvitation << "" << 0;
    QTest::newRow("no slashes") << "zorvane:host:80" << Fault::NotAnInvitation << "" << 0;
    QTest::newRow("empty") << "" << Fault::NotAnInvitation << "" << 0;
    QTest::newRow("path") << "zorvane://host:80/etc/passwd" << Fault::ExtraParts << "" << 0;
    QTest::newRow("two slashes") << "zorvane://host:80//" << Fault::ExtraParts << "" << 0;
    QTest::newRow("query") << "zorvane://host:80?x=1" << Fault::ExtraParts << "" << 0;
    QTest::newRow("fragment") << "zorvane://host:80#x" << Fault::ExtraParts << "" << 0;
    QTest::newRow("user info") << "zorvane://user:pw@host:80" << Fault::ExtraParts << "" << 0;
    QTest::newRow("percent escape") << "zorvane://ho%73t:80" << Fault::ExtraParts << "" << 0;
    QTest::newRow("backslash") << "zorvane://host\\x:80" << Fault::ExtraParts << "" << 0;
    QTest::newRow("no port") << "zorvane://host" << Fault::BadPort << "" << 0;
    QTest::newRow("empty port") << "zorvane://host:" << Fault::BadPort << "" << 0;
    QTest::newRow("port 0") << "zorvane://host:0" << Fault::BadPort << "" << 0;
    QTest::newRow("port 65536") << "zorvane://host:65536" << Fault::BadPort << "" << 0;
    // This is 2 to the power 32 plus 1, which would wrap to the valid port 1 if it were cut to 32
    // bits.
    QTest::newRow("huge port") << "zorvane://host:4294967297" << Fault::BadPort << "" << 0;
    // Ports are plain decimal digits. This one, "+80" and "0x50" would all be in range if read
    // loosely, but each is refused for its form.
    QTest::newRow("leading zero") << "zorvane://host:01001" << Fault::BadPort << "" << 0;
    QTest::newRow("signed port") << "zorvane://host:+80" << Fault::BadPort << "" << 0;
    QTest::newRow("hex port") << "zorvane://host:0x50" << Fault::BadPort << "" << 0;
    QTest::newRow("two ports") << "zorvane://host:80:81" << Fault::BadPort << "" << 0;
    QTest::newRow("IPv6 without port") << "zorvane://[::1]" << Fault::BadPort << "" << 0;
    // Without brackets nothing marks where the address ends and the port begins, so the link is
    // refused rather than split by a guess.
    QTest::newRow("IPv6 unbracketed") << "zorvane://2001:db8::7:80" << Fault::BadHost << "" << 0;
    // The percent sign decides the fault here: it is reported as ExtraParts before the address
    // inside the brackets is judged.
    QTest::newRow("IPv6 with zone") << "zorvane://[fe80::1%25eth0]:80" << Fault::ExtraParts << "" << 0;
    // An IPv6 address has eight groups and this has nine. In the next row two gaps would leave it
    // open how many zero groups each one stands for.
    QTest::newRow("IPv6 too many groups") << "zorvane://[1:2:3:4:5:6:7:8:9]:80" << Fault::BadHost << "" << 0;
    QTest::newRow("IPv6 two gaps") << "zorvane://[1::2::3]:80" << Fault::BadHost << "" << 0;
    QTest::newRow("unclosed bracket") << "zorvane://[::1:80" << Fault::BadHost << "" << 0;
    QTest::newRow("empty host") << "zorvane://:80" << Fault::BadHost << "" << 0;
    QTest::newRow("decimal address") << "zorvane://2130706433:80" << Fault::BadHost << "" << 0;
    QTest::newRow("hex address") << "zorvane://0x7f.1:80" << Fault::BadHost << "" << 0;
    QTest::newRow("short address") << "zorvane://127.1:80" << Fault::BadHost << "" << 0;
    QTest::newRow("octet too large") << "zorvane://1.2.3.256:80" << Fault::BadHost << "" << 0;
    // A leading zero is ambiguous: 010 is 10 in decimal but 8 to software that reads it as octal.
    QTest::newRow("octal octet") << "zorvane://010.0.0.1:80" << Fault::BadHost << "" << 0;
    QTest::newRow("underscore") << "zorvane://my_host:80" << Fault::BadHost << "" << 0;
    QTest::newRow("label with a hyphen first") << "zorvane://-host:80" << Fault::BadHost << "" << 0;
    QTest::newRow("empty label") << "zorvane://host..org:80" << Fault::BadHost << "" << 0;
    // A DNS label holds at most 63 characters, so this is one too many.
    QTest::newRow("label of 64") << "zorvane://" + QString(64, u'a') + ":80" << Fault::BadHost << "" << 0;
    // Each label is within its own limit, so it is the length of the whole name that is refused.
    // The link must also stay within kLongestInvitation, or the fault would be TooLong.
    QTest::newRow("name of 254") << "zorvane://" + (QString(62, u'a') + u'.').repeated(4) + "abc:80" << Fault::BadHost
                                 << "" << 0;
    QTest::newRow("tab inside") << "zorvane://ho\tst:80" << Fault::OddCharacter << "" << 0;
    // Both halves look like links of their own. The line break is reported ahead of the extra
    // slashes, and neither host is taken.
    QTest::newRow("line break inside") << "zorvane://host:80\nzorvane://evil:81" << Fault::OddCharacter << "" << 0;
    // QStringLiteral keeps the NUL and the text after it. A plain literal would end at "host" and
    // test a link without a port instead.
    QTest::newRow("NUL") << QStringLiteral("zorvane://host\0:80") << Fault::OddCharacter << "" << 0;
    QTest::newRow("DEL") << "zorvane://host\x7f:80" << Fault::OddCharacter << "" << 0;
    // U+202E reverses the direction in which the following text is displayed, so the link could
    // look different from what it holds.
    QTest::newRow("bidi override") << QStringLiteral("zorvane://\u202Ehost:80") << Fault::OddCharacter << "" << 0;
    QTest::newRow("non-ASCII name") << QStringLiteral("zorvane://h\u00f6st:80") << Fault::OddCharacter << "" << 0;
    QTest::newRow("10 kB") << "zorvane://" + QString(10 * 1024, u'a') + ":80" << Fault::TooLong << "" << 0;
    // The scheme with its slashes is 10 characters and ":80" is 3, so the link has
    // kLongestInvitation - 12 + 13 characters, exactly one over the limit.
    QTest::newRow("just over the limit") << "zorvane://" + QString(net::kLongestInvitation - 12, u'a') + ":80"
                                         << Fault::TooLong << "" << 0;
}

void tst_invitation::links()
{
    QFETCH(QString, link);
    QFETCH(Fault, fault);
    QFETCH(QString, host);
    QFETCH(int, port);
    const net::Invitation invitation = net::parseInvitation(link);
    QCOMPARE(invitation.fault, fault);
    QCOMPARE(invitation.host, host);
    QCOMPARE(invitation.port, port);
    // valid() and the fault must agree in both directions: true for None and false for the other
    // faults in the table.
    QCOMPARE(invitation.valid(), fault == Fault::None);
    // Every refusal can be told to the user.
    QCOMPARE(net::invitationFaultText(fault).isEmpty(), fault == Fault::None);
}

void tst_invitation::linkRoundTrip_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("link");
    QTest::newRow("IPv4") << "198.51.100.7" << 11001 << "zorvane://198.51.100.7:11001";
    QTest::newRow("IPv6 in brackets") << "2001:db8::7" << 1001 << "zorvane://[2001:db8::7]:1001";
    QTest::newRow("name") << "game.example.org" << 65535 << "zorvane://game.example.org:65535";
}

// The host goes in without brackets. invitationLink adds them for IPv6 and parseInvitation takes
// them off again, so both directions are held to the same text.
void tst_invitation::linkRoundTrip()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, link);
    QCOMPARE(net::invitationLink(host, port), link);
    const net::Invitation back = net::parseInvitation(link);
    QVERIFY(back.valid());
    QCOMPARE(back.host, host);
    QCOMPARE(back.port, port);
}

void tst_invitation::pastedIntoHostName()
{
    // A friend pastes the whole link into Host Name: its host and port, or nothing at all.
    const net::HostAndPort good = net::splitHostText(u" zorvane://[2001:db8::7]:11001 ");
    QCOMPARE(good.host, QStringLiteral("2001:db8::7"));
    // The port is optional, and value_or turns a missing one into 0, so the comparison fails
    // cleanly instead of reading an empty optional.
    QCOMPARE(good.port.value_or(0), 11001);
    QVERIFY(!good.refused);
    const net::HostAndPort bad = net::splitHostText(u"zorvane://user@evil.example:22");
    // The flag tells a refused link from text that was read. Host and port are both left empty, so
    // "evil.example" and 22 do not reach the fields.
    QVERIFY(bad.refused);
    QVERIFY(bad.host.isEmpty());
    QVERIFY(!bad.port);
}

void tst_invitation::line_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<net::RouterAnswer>("answer");
    QTest::addColumn<QString>("globalIPv6");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("link");
    using A = net::RouterAnswer;
    const QString v6 = QStringLiteral("2001:db8::5");
    QTest::newRow("nothing asked") << "ENG" << A::None << "" << "" << "";
    // The IPv6 address is already known here, yet nothing is shown until the router's answer is
    // in.
    QTest::newRow("asking") << "ENG" << A::Asking << v6 << "" << "";
    QTest::newRow("ENG forwarded") << "ENG" << A::Forwarded << "" << "Your friend connects to 198.51.100.7:11001"
                                   << "zorvane://198.51.100.7:11001";
    QTest::newRow("ESP forwarded") << "ESP" << A::Forwarded << "" << "Su amigo se conecta a 198.51.100.7:11001"
                                   << "zorvane://198.51.100.7:11001";
    QTest::newRow("FRA forwarded") << "FRA" << A::Forwarded << ""
                                   << QStringLiteral("Votre ami se connecte \u00e0 198.51.100.7:11001")
                                   << "zorvane://198.51.100.7:11001";
    QTest::newRow("DEU forwarded") << "DEU" << A::Forwarded << "" << "Ihr Freund verbindet sich mit 198.51.100.7:11001"
                                   << "zorvane://198.51.100.7:11001";
    // A language code without a translation falls back to English.
    QTest::newRow("other code: English") << "XYZ" << A::Forwarded << ""
                                         << "Your friend connects to 198.51.100.7:11001"
                                         << "zorvane://198.51.100.7:11001";
    // The sentence names both addresses, but there is only one link, and the forwarded IPv4
    // address takes precedence in it.
    QTest::newRow("forwarded and IPv6")
        << "ENG" << A::Forwarded << v6 << "Your friend connects to 198.51.100.7:11001 or [2001:db8::5]:11001"
        << "zorvane://198.51.100.7:11001";
    QTest::newRow("silent router") << "ENG" << A::NoAnswer << ""
                                   << "Your router does not answer requests to forward a port" << "";
    QTest::newRow("refusing router") << "DEU" << A::Refused << "" << "Ihr Router hat die Portweiterleitung abgelehnt"
                                     << "";
    QTest::newRow("shared address")
        << "ENG" << A::SharedAddress << ""
        << "Your router's own outside address is not public (your provider shares it): the game can be reached only "
           "on your local network"
        << "";
    // IPv6 needs no answer from the router, so the friend still gets an address and a link. The
    // router's failure follows on a second line of the same sentence text.
    QTest::newRow("silent router, IPv6")
        << "ENG" << A::NoAnswer << v6
        << "Your friend connects to [2001:db8::5]:11001\nYour router does not answer requests to forward a port"
        << "zorvane://[2001:db8::5]:11001";
}

void tst_invitation::line()
{
    QFETCH(QString, language);
    QFETCH(net::RouterAnswer, answer);
    QFETCH(QString, globalIPv6);
    QFETCH(QString, sentence);
    QFETCH(QString, link);
    // The values are positional, so a change in the order of RouterReport's fields has to be
    // followed here. The external address and port start empty.
    net::RouterReport report{answer, 11001, {}, 0, globalIPv6};
    // Only a forwarded port comes with an outside address, so the rows for other answers show what
    // is said without one.
    if (answer == net::RouterAnswer::Forwarded) {
        report.externalAddress = QStringLiteral("198.51.100.7");
        report.externalPort = 11001;
    }
    const net::InviteText shown = net::inviteText(report, language);
    QCOMPARE(shown.sentence, sentence);
    QCOMPARE(shown.link, link);
}

// No application object is created, which suits these direct calls. A test that needs an event
// loop would need another main macro.
QTEST_APPLESS_MAIN(tst_invitation)
#include "tst_invitation.moc"
