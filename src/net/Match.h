#pragma once

#include "net/Frames.h"
#include "net/Wire.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <optional>
#include <vector>

namespace lang {
struct MatchTexts;
}

// The two-player match over one connection: the protocol spoken, whose turn it is, the host's
// move, the question asked and the answer awaited. It is the one place that writes and reads
// what goes over the wire; the windows tell it what their users did and show what it says.
namespace net {

enum class Protocol : qint8 {
    // Connected, greeting sent, the other side's not yet heard: nothing else goes out.
    Unsettled = 0,
    // The other copy did not greet: every byte as older copies send and read it.
    Plain = 1,
    // Both greeted: frames, UTF-8, and rounds that neither side can decide alone.
    Framed = 2,
};

// What a round changes on the game table.
class RoundTable {
public:
    virtual QString keySL1() const = 0;
    virtual void setLabel2(const QString& text) = 0;
    virtual void setCommand2Caption(const QString& caption) = 0;
    // All three move buttons, none selected.
    virtual void setMovesEnabled(bool enabled) = 0;
    // Resolves a round: the table's own move, then the opponent's.
    virtual void myPick(qint16 yours, qint16 mine) = 0;
    virtual void ClearGameArea() = 0;

protected:
    ~RoundTable() = default;
};

// What the match shows on the connection panel.
class RoundPanel {
public:
    // The other side's chat text, as it arrived.
    virtual void peerSaid(const QString& text) = 0;
    // A whole entry of the program's own for the incoming chat box.
    virtual void note(const QString& entry) = 0;
    // The host asks for a new game; the panel answers through Match::answerNewGame.
    virtual void askNewGame() = 0;
    virtual void tellNotReady() = 0;
    virtual void protocolChanged() = 0;

protected:
    ~RoundPanel() = default;
};

// The connection as the match uses it.
class MatchLink {
public:
    virtual void sendBytes(const QByteArray& bytes) = 0;
    virtual qint16 linkState() const = 0;
    // How many times this side has closed the connection: an arrival from an earlier one is
    // not acted on.
    virtual quint32 linkCloses() const = 0;
    // Both sides speak in frames from now on and hear from each other every few seconds:
    // messages need not wait, and this side, not the system, tells when the peer has gone.
    virtual void speakFrames() = 0;
    // Ends the connection as one whose peer vanished.
    virtual void dropLink() = 0;
    // Ends the connection as this side's own Close does.
    virtual void closeLink() = 0;

protected:
    ~MatchLink() = default;
};

class Match final : public QObject {
    Q_OBJECT
public:
    Match(MatchLink& link, RoundTable& table, RoundPanel& panel, QObject* parent = nullptr);
    ~Match() override;

    // 0 host (listens), 1 player (connects).
    qint32 vConnectMode = 0;
    // The host's move as the player last received it in the plain protocol; 0 until one arrives.
    qint16 newMyZVN = 0;
    // The player's last answer to the new-game question: 6 Yes, 7 No.
    qint16 onewgame = 0;

    Protocol protocol() const { return protocol_; }
    // What the panel says of the protocol spoken, in the table's language; empty while none is.
    QString protocolDescription() const;

    // How long the greeting waits for the other side's, how long a round waits for its answer.
    void setWaits(int greetingMilliseconds, int answerMilliseconds);
    // In frames: how long this side stays quiet before it says it is there, and how long the
    // other side may stay quiet before its connection counts as dead.
    void setLiveness(int keepAliveMilliseconds, int silenceMilliseconds);

    // False: this side neither greets nor answers a greeting, and speaks only as older copies
    // do, as a test plays one.
    void setGreets(bool greets) { greets_ = greets; }

    // The connection: its state may have changed; bytes have arrived.
    void linkChanged();
    void bytesArrived(const QByteArray& bytes);

    // The users.
    void setRole(qint32 mode);
    void newGameClicked();
    // The user picked a move. The opponent's move when the round resolves now (the player of
    // the plain protocol), nothing when it resolves later or not at all.
    std::optional<qint16> moveMade(qint16 move);
    // The table has resolved a round from its own side.
    void roundResolved(qint16 yours, qint16 mine);
    void answerNewGame(bool yes);
    // False when the text is too long to go; the user has been told.
    bool sendChat(const QString& text);

    // A command by its word, as the plain protocol spells it: sent, or acted on as arrived.
    void SendCommand(const QString& word);
    void GameCmd(const QString& word);

private:
    enum class Stage {
        Idle,
        // Host: its promise sent, the player's move awaited.
        Promised,
        // Player: the host's promise in hand, its own move to make.
        Choosing,
        // Player: its move sent, the host's reveal awaited.
        Revealing,
    };

    void connectionUp();
    void connectionDown();
    void settle(Protocol protocol);
    void greetingWaitOver();
    void write(const QByteArray& bytes);
    void flushHeld();
    void sendPlain(const Command& command);
    void sendFramed(const Message& message);
    void takeArrival(QByteArrayView bytes);
    void readPlain(QByteArrayView bytes);
    void readFramed(QByteArrayView bytes);
    void takeOpening(const Opening& opening);
    void actLater(std::vector<Command> commands);
    void actPlain(const Command& command);
    void actFramed(const Message& message);
    void hostMovedFramed(qint16 move);
    void forgetRound();
    // The round and whatever either protocol keeps of the moves under way.
    void forgetPlay();
    // Something the other side sent breaks the round's rules: nothing counts.
    void broken();
    void answerTimedOut();
    void peerSilent();
    void outOfTurn();
    void voidRound();
    void command(const Command& command);
    void send(const Command& command, const QString& word);
    void tell(const char* lang::MatchTexts::*which);

    MatchLink& link_;
    RoundTable& table_;
    RoundPanel& panel_;

    Protocol protocol_ = Protocol::Unsettled;
    bool greets_ = true;
    bool up_ = false;
    quint32 upOn_ = 0;
    // The other side greeted, and we sent our switch: what we send from then on is in frames.
    bool heardGreeting_ = false;
    // The peer greeted with a version that keeps the connection alive with frames of its own.
    bool watched_ = false;
    // The other side's switch came: what it sends from then on is in frames.
    bool peerSwitched_ = false;
    // Something other than an opening word has come on this connection.
    bool heardAnything_ = false;
    QByteArray ownNonce_;
    int greetingMilliseconds_;
    QTimer greetingWait_;
    QTimer answerWait_;
    // In frames: restarted by every write, and by every arrival.
    QTimer keepAlive_;
    QTimer silence_;
    // What waits for the protocol to be settled, as typed messages.
    struct Held {
        bool chat = false;
        QString text;
        Command command;
    };
    std::vector<Held> held_;
    FrameReader frames_;
    // Bytes of an opening word cut between arrivals.
    QByteArray openingPiece_;

    // Plain protocol. Host: the moves it sent and no result has answered yet, oldest first.
    std::deque<qint16> unanswered_;
    // Player: a host's move has arrived since its last round.
    bool moveInHand_ = false;

    // Framed protocol.
    Stage stage_ = Stage::Idle;
    quint32 round_ = 0;
    // Host: the round it gave up waiting for, whose late move is no lie.
    quint32 voided_ = 0;
    qint16 ownMove_ = 0;
    QByteArray nonce_;
    QByteArray promise_;
    // Host: new games asked and not yet answered. The player's panel shows one question at a
    // time, so it may answer fewer; never more.
    int asked_ = 0;
    // The user has been told that the round did not count, and nothing valid came since.
    bool told_ = false;
};

}  // namespace net
