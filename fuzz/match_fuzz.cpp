#include "Require.h"
#include "lang/Catalog.h"
#include "net/Endpoint.h"
#include "net/Match.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdint>
#include <optional>

using namespace net;

// Everything a connection's arrivals reach, the whole way from the first byte: the opening
// words, the plain protocol's arrivals, the switch, the frames and what the round does with
// them, interleaved with what this side's user does and with time passing. The input is a
// script: its first byte picks the role and whether this side greets; then each step is an
// arrival of bytes from the peer, a click, an answer, a chat line, the event loop running,
// every wait running out, or the connection ending and coming back.
namespace {

struct Link final : MatchLink {
    Match* match = nullptr;
    qint16 state = sckClosed;
    quint32 closes = 0;
    qsizetype written = 0;
    bool frames = false;

    void sendBytes(const QByteArray& bytes) override
    {
        if (state == sckConnected)
            written += bytes.size();
    }
    qint16 linkState() const override { return state; }
    quint32 linkCloses() const override { return closes; }
    void speakFrames() override
    {
        require(state == sckConnected, "frames only on a connection");
        frames = true;
    }
    void dropLink() override
    {
        require(state == sckConnected && frames, "only a connection in frames is dropped for silence");
        set(sckError, false);
    }
    void closeLink() override
    {
        require(state == sckConnected, "only a connection is closed");
        set(sckClosed, true);
    }
    void set(qint16 next, bool ownClose)
    {
        state = next;
        frames = false;
        closes += ownClose ? 1 : 0;
        match->linkChanged();
    }
};

struct Table final : RoundTable {
    Match* match = nullptr;
    int picks = 0;
    int clicks = 0;
    bool moves = false;

    QString keySL1() const override { return QStringLiteral("ENG"); }
    void setLabel2(const QString&) override {}
    void setCommand2Caption(const QString&) override {}
    void setMovesEnabled(bool enabled) override { moves = enabled; }
    void ClearGameArea() override { moves = true; }
    void myPick(qint16 yours, qint16 mine) override
    {
        require(yours >= 1 && yours <= 3 && mine >= 1 && mine <= 3, "a round of two moves");
        ++picks;
        // Every round counted answers a move this side's user made.
        require(picks <= clicks, "no round without a move of our own");
        moves = false;
        match->roundResolved(yours, mine);
    }
};

struct Panel final : RoundPanel {
    Match* match = nullptr;
    bool questionOpen = false;
    QStringList lines;
    int chat = 0;

    void peerSaid(const QString&) override { ++chat; }
    void note(const QString& entry) override
    {
        // Only the program's own lines, whole.
        require(entry.startsWith(QStringLiteral("\r\n\u25CF ")) && entry.endsWith(QStringLiteral("\r\n")),
                "a note is an entry of its own");
        require(lines.contains(entry.sliced(4, entry.size() - 6)), "a note is one of the match's lines");
    }
    void askNewGame() override { questionOpen = true; }
    void tellNotReady() override {}
    void protocolChanged() override {}
};

constexpr int kLong = 1000000;

struct Script {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool done() const { return at >= size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
    QByteArrayView take(size_t count)
    {
        count = std::min(count, size - at);
        const QByteArrayView bytes(reinterpret_cast<const char*>(data + at), qsizetype(count));
        at += count;
        return bytes;
    }
};

void runEvents() { QCoreApplication::sendPostedEvents(); }

// Every wait runs out once, then they are long again.
void timePasses(Match& match)
{
    match.setWaits(0, 0);
    match.setLiveness(0, 0);
    QCoreApplication::processEvents();
    match.setWaits(0, kLong);
    match.setLiveness(kLong, kLong);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Script script{data, size};
    const uint8_t setup = script.next();
    Link link;
    Table table;
    Panel panel;
    const lang::MatchTexts& texts = lang::matchTexts(lang::Language::ENG);
    for (const char* line : {texts.broken, texts.timedOut, texts.tooLong, texts.notSent, texts.outOfStep})
        panel.lines << lang::text(line);
    {
        Match match(link, table, panel);
        link.match = table.match = panel.match = &match;
        match.vConnectMode = setup & 1;
        match.setGreets((setup & 2) == 0);
        match.setWaits(0, kLong);
        match.setLiveness(kLong, kLong);
        link.state = sckConnected;
        match.linkChanged();

        while (!script.done()) {
            const uint8_t step = script.next();
            switch (step % 10) {
            case 0:
            case 1:
            case 2: {
                // An arrival: short ones mostly, now and then a long one.
                const size_t count = step % 10 == 2 ? size_t(script.next()) * 257 : script.next();
                const QByteArrayView bytes = script.take(count);
                if (link.state == sckConnected)
                    match.bytesArrived(bytes.toByteArray());
                break;
            }
            case 3:
                runEvents();
                break;
            case 4: {
                ++table.clicks;
                const qint16 move = qint16(script.next() % 3 + 1);
                if (const std::optional<qint16> theirs = match.moveMade(move))
                    table.myPick(move, *theirs);
                break;
            }
            case 5:
                match.newGameClicked();
                break;
            case 6:
                if (panel.questionOpen) {
                    panel.questionOpen = false;
                    match.answerNewGame(script.next() & 1);
                }
                break;
            case 7:
                match.sendChat(QString::fromUtf8(script.take(script.next())));
                break;
            case 8:
                timePasses(match);
                break;
            case 9:
                // The other side ends the connection, or (when it has ended) a new one begins.
                if (link.state == sckConnected)
                    link.set(sckClosed, false);
                else
                    link.set(sckConnected, false);
                break;
            }
        }
        runEvents();
    }
    // What the match left queued for a match that is gone must not run.
    QCoreApplication::processEvents();
    return 0;
}
