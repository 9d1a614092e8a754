#include "net/Match.h"

#include "lang/Catalog.h"
#include "net/Endpoint.h"

#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace net {
namespace {

// Long enough for a greeting to cross a slow link; an older copy waits this long once, at the
// start of a connection, for the first message to it.
constexpr int kGreetingMilliseconds = 2000;
// Once the other side has greeted, its switch follows within a round trip: this much longer
// is given up on.
constexpr int kSwitchFactor = 5;
constexpr int kAnswerMilliseconds = 60 * 1000;
// A peer in frames says it is there when it has sent nothing for this long; one heard from
// for none of this long has vanished (or its link is as good as gone), so a dead link still
// ends within half a minute. On a link that drops 30% of the packets each way the longest
// silence measured was under 4 s.
constexpr int kKeepAliveMilliseconds = 3000;
constexpr int kSilenceMilliseconds = 25 * 1000;
constexpr size_t kUnansweredKept = 64;

const QString kYourTurn = QStringLiteral("It is now your turn...");
// The hand-off button's captions in a round, English in every language. Each keeps an access
// key that no menu title or other button of the main window takes in any of the languages.
const QString kNewGameCaption = QStringLiteral("&New Game...");
const QString kWaitCaption = QStringLiteral("&Wait...");
const QString kGoCaption = QStringLiteral("&Go...");

// The table's language, English for a code that is none of the four.
const lang::MatchTexts& matchTexts(const RoundTable& table)
{
    return lang::matchTexts(lang::languageFromCode(table.keySL1()).value_or(lang::Language::ENG));
}

Message framed(MessageKind kind, quint32 round = 0, qint16 move = 0, QByteArray bytes = {})
{
    Message made;
    made.kind = kind;
    made.round = round;
    made.move = move;
    made.bytes = std::move(bytes);
    return made;
}

QByteArray randomBytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

}  // namespace

Match::Match(MatchLink& link, RoundTable& table, RoundPanel& panel, QObject* parent)
    : QObject(parent), link_(link), table_(table), panel_(panel), greetingMilliseconds_(kGreetingMilliseconds)
{
    greetingWait_.setSingleShot(true);
    connect(&greetingWait_, &QTimer::timeout, this, &Match::greetingWaitOver);
    answerWait_.setSingleShot(true);
    answerWait_.setInterval(kAnswerMilliseconds);
    connect(&answerWait_, &QTimer::timeout, this, &Match::answerTimedOut);
    keepAlive_.setSingleShot(true);
    keepAlive_.setInterval(kKeepAliveMilliseconds);
    connect(&keepAlive_, &QTimer::timeout, this, [this] {
        if (up_ && protocol_ == Protocol::Framed && watched_)
            sendFramed(framed(MessageKind::KeepAlive));
    });
    silence_.setSingleShot(true);
    silence_.setInterval(kSilenceMilliseconds);
    connect(&silence_, &QTimer::timeout, this, &Match::peerSilent);
}

Match::~Match() = default;

void Match::setWaits(int greetingMilliseconds, int answerMilliseconds)
{
    greetingMilliseconds_ = greetingMilliseconds;
    answerWait_.setInterval(answerMilliseconds);
}

void Match::setLiveness(int keepAliveMilliseconds, int silenceMilliseconds)
{
    keepAlive_.setInterval(keepAliveMilliseconds);
    silence_.setInterval(silenceMilliseconds);
}

QString Match::protocolDescription() const
{
    if (!up_ || protocol_ == Protocol::Unsettled)
        return QString();
    const lang::MatchTexts& texts = matchTexts(table_);
    return lang::text(protocol_ == Protocol::Framed ? texts.protocolFramed : texts.protocolPlain);
}

void Match::linkChanged()
{
    const bool up = link_.linkState() == sckConnected;
    if (up && up_ && upOn_ != link_.linkCloses())
        connectionDown();
    if (up && !up_)
        connectionUp();
    else if (!up && up_)
        connectionDown();
}

void Match::connectionUp()
{
    connectionDown();
    up_ = true;
    upOn_ = link_.linkCloses();
    round_ = 0;
    voided_ = 0;
    told_ = false;
    if (!greets_) {
        protocol_ = Protocol::Plain;
        panel_.protocolChanged();
        return;
    }
    ownNonce_ = randomBytes(kGreetingNonceBytes);
    // Alone in its write, and nothing after it for a while: an older copy takes it as one
    // arrival, a word it does not know, and drops it.
    write(greetingWord(ownNonce_));
    greetingWait_.start(greetingMilliseconds_);
}

void Match::connectionDown()
{
    up_ = false;
    protocol_ = Protocol::Unsettled;
    heardGreeting_ = peerSwitched_ = heardAnything_ = watched_ = false;
    greetingWait_.stop();
    keepAlive_.stop();
    silence_.stop();
    held_.clear();
    frames_ = FrameReader();
    openingPiece_.clear();
    forgetPlay();
    asked_ = 0;
    panel_.protocolChanged();
}

void Match::settle(Protocol protocol)
{
    greetingWait_.stop();
    if (protocol_ != Protocol::Unsettled || protocol == Protocol::Framed) {
        // Whatever was under way was under other rules.
        forgetPlay();
    }
    protocol_ = protocol;
    if (protocol == Protocol::Framed && watched_) {
        link_.speakFrames();
        keepAlive_.start();
        silence_.start();
    }
    panel_.protocolChanged();
    std::vector<Held> held = std::exchange(held_, {});
    for (const Held& message : held) {
        if (message.chat)
            sendChat(message.text);
        else
            send(message.command, message.text);
    }
}

void Match::greetingWaitOver() { settle(heardGreeting_ ? Protocol::Framed : Protocol::Plain); }

void Match::write(const QByteArray& bytes)
{
    link_.sendBytes(bytes);
    if (protocol_ == Protocol::Framed && watched_)
        keepAlive_.start();
}

void Match::setRole(qint32 mode)
{
    vConnectMode = mode;
    forgetPlay();
    asked_ = 0;
}

void Match::newGameClicked()
{
    // The player's button invites nothing; the host's asks whatever it reads.
    if (vConnectMode == 1)
        return;
    command({CommandKind::NewGame});
}

std::optional<qint16> Match::moveMade(qint16 move)
{
    table_.setCommand2Caption(kWaitCaption);
    if (vConnectMode == 0) {
        // The host only sends its move; the round resolves when the player answers.
        command({CommandKind::Move, move});
        return std::nullopt;
    }
    if (protocol_ == Protocol::Framed) {
        if (stage_ != Stage::Choosing) {
            outOfTurn();
            return std::nullopt;
        }
        stage_ = Stage::Revealing;
        ownMove_ = move;
        sendFramed(framed(MessageKind::Move, round_, move));
        table_.setMovesEnabled(false);
        answerWait_.start();
        return std::nullopt;
    }
    // A click the host's move did not invite (after Clear, say) would count a round here
    // that the host never counts.
    if (!moveInHand_) {
        outOfTurn();
        return std::nullopt;
    }
    moveInHand_ = false;
    return newMyZVN;
}

void Match::outOfTurn()
{
    table_.setMovesEnabled(false);
    const lang::MatchTexts& texts = matchTexts(table_);
    table_.setLabel2(lang::text(texts.notYourTurn));
}

void Match::roundResolved(qint16 yours, qint16 mine)
{
    if (vConnectMode != 1) {
        table_.setCommand2Caption(kNewGameCaption);
        return;
    }
    // In frames each side resolves the round itself; the plain host learns it from the code.
    if (protocol_ != Protocol::Framed)
        command({CommandKind::Result, 0, yours, mine});
}

void Match::answerNewGame(bool yes)
{
    onewgame = yes ? 6 : 7;
    if (!yes) {
        command({CommandKind::NewNo});
        return;
    }
    table_.ClearGameArea();
    table_.setMovesEnabled(false);
    // The plain host keeps every move it sent until a code answers it, so forgetting one here
    // costs nothing; a promise in frames stays open on both sides, and a move already sent
    // still waits for its reveal.
    moveInHand_ = false;
    command({CommandKind::NewYes});
}

bool Match::sendChat(const QString& text)
{
    if (up_ && protocol_ == Protocol::Unsettled) {
        held_.push_back({true, text, {}});
        return true;
    }
    if (protocol_ != Protocol::Framed) {
        write(toWire(kMessageTag.toString() + text));
        return true;
    }
    Message chat = framed(MessageKind::Chat);
    chat.text = text;
    const QByteArray frame = encodeMessage(chat);
    if (frame.isEmpty()) {
        tell(&lang::MatchTexts::notSent);
        return false;
    }
    write(frame);
    return true;
}

void Match::SendCommand(const QString& word)
{
    const Command parsed = parseCommand(word);
    if (vConnectMode == 0 && parsed.kind == CommandKind::Move && protocol_ == Protocol::Framed) {
        hostMovedFramed(parsed.move);
        return;
    }
    if (vConnectMode == 0 && parsed.kind == CommandKind::Move) {
        unanswered_.push_back(parsed.move);
        // A host that moves again and again after Clear, unanswered, holds only its newest.
        if (unanswered_.size() > kUnansweredKept)
            unanswered_.pop_front();
    }
    if (parsed.kind == CommandKind::NewGame)
        ++asked_;
    send(parsed, word);
}

void Match::command(const Command& command)
{
    // A round resolved against no move of the host's has no code.
    if (const QString word = commandWord(command); !word.isEmpty())
        SendCommand(word);
}

void Match::send(const Command& command, const QString& word)
{
    if (up_ && protocol_ == Protocol::Unsettled) {
        held_.push_back({false, word, command});
        return;
    }
    if (protocol_ != Protocol::Framed) {
        write(toWire(kCommandTag.toString() + word));
        return;
    }
    switch (command.kind) {
    case CommandKind::NewGame:
        sendFramed(framed(MessageKind::NewGame));
        break;
    case CommandKind::NewYes:
        sendFramed(framed(MessageKind::NewYes));
        break;
    case CommandKind::NewNo:
        sendFramed(framed(MessageKind::NewNo));
        break;
    case CommandKind::Move:
        if (vConnectMode == 0)
            hostMovedFramed(command.move);
        break;
    case CommandKind::Result:
    case CommandKind::None:
        break;
    }
}

void Match::sendFramed(const Message& message) { write(encodeMessage(message)); }

void Match::hostMovedFramed(qint16 move)
{
    // A new promise replaces one still unanswered; the player's answer to the old one is
    // recognised by its number and ignored.
    ++round_;
    ownMove_ = move;
    nonce_ = randomBytes(kNonceBytes);
    stage_ = Stage::Promised;
    sendFramed(framed(MessageKind::Commit, round_, 0, commitment(move, nonce_)));
    answerWait_.start();
}

void Match::GameCmd(const QString& word) { actPlain(parseCommand(word)); }

void Match::bytesArrived(const QByteArray& bytes)
{
    if (!up_ && link_.linkState() == sckConnected)
        connectionUp();
    if (protocol_ == Protocol::Framed)
        silence_.start();
    if (!greets_) {
        readPlain(bytes);
        return;
    }
    if (peerSwitched_) {
        readFramed(bytes);
        return;
    }
    if (!openingPiece_.isEmpty()) {
        const QByteArray joined = openingPiece_ + bytes;
        if (openingAt(joined).kind != OpeningKind::None) {
            openingPiece_.clear();
            takeArrival(joined);
            return;
        }
        // It was no opening after all: the piece is read as the arrival it was.
        readPlain(std::exchange(openingPiece_, {}));
    }
    takeArrival(bytes);
}

void Match::takeArrival(QByteArrayView rest)
{
    while (!rest.isEmpty()) {
        const Opening opening = openingAt(rest);
        if (opening.kind == OpeningKind::None)
            break;
        if (opening.kind == OpeningKind::Incomplete) {
            // Only where an opening word may stand: the first bytes of a connection (the
            // greeting), and after the greeting (the switch).
            if (heardAnything_ && !heardGreeting_)
                break;
            openingPiece_ = rest.toByteArray();
            return;
        }
        heardAnything_ = true;
        rest = rest.sliced(opening.length);
        takeOpening(opening);
        if (peerSwitched_) {
            readFramed(rest);
            return;
        }
    }
    if (rest.isEmpty())
        return;
    heardAnything_ = true;
    readPlain(rest);
}

void Match::takeOpening(const Opening& opening)
{
    if (opening.kind == OpeningKind::Switch) {
        peerSwitched_ = true;
        if (heardGreeting_ && protocol_ != Protocol::Framed)
            settle(Protocol::Framed);
        return;
    }
    // A second greeting, our own sent back, or one of a version we do not speak says nothing.
    if (heardGreeting_ || opening.nonce == ownNonce_ || opening.version < kFramedProtocol)
        return;
    heardGreeting_ = true;
    watched_ = opening.version >= kWatchedProtocol;
    write(kSwitchWord.toByteArray());
    if (protocol_ != Protocol::Unsettled) {
        // A greeting later than our wait: what we send is in frames from now on, and what we
        // do waits for the other side's switch, which follows its greeting.
        protocol_ = Protocol::Unsettled;
        forgetPlay();
        panel_.protocolChanged();
    }
    if (peerSwitched_)
        settle(Protocol::Framed);
    else
        greetingWait_.start(greetingMilliseconds_ * kSwitchFactor);
}

void Match::readPlain(QByteArrayView bytes)
{
    std::vector<Command> commands;
    for (const Arrival& arrival : splitArrivals(fromWire(bytes))) {
        switch (arrival.kind) {
        case ArrivalKind::Command:
            if (const Command command = parseCommand(arrival.payload); command.kind != CommandKind::None)
                commands.push_back(command);
            break;
        case ArrivalKind::Message:
            panel_.peerSaid(arrival.payload);
            break;
        case ArrivalKind::Dropped:
            break;
        }
    }
    if (!commands.empty())
        actLater(std::move(commands));
}

void Match::actLater(std::vector<Command> commands)
{
    // A command may ask its user a question. It runs once the arrival's handler has returned,
    // so that what arrives while the question is open is taken, one arrival at a time. A box
    // about a connection that has ended by then is not opened at all.
    QMetaObject::invokeMethod(
        this,
        [this, commands = std::move(commands), arrivedOn = link_.linkCloses()] {
            QPointer<Match> self(this);
            for (const Command& command : commands) {
                if (!self)
                    return;
                const bool opensABox = command.kind == CommandKind::NewGame || command.kind == CommandKind::NewNo;
                if (opensABox && (link_.linkState() != sckConnected || link_.linkCloses() != arrivedOn))
                    continue;
                actPlain(command);
            }
        },
        Qt::QueuedConnection);
}

void Match::actPlain(const Command& command)
{
    switch (command.kind) {
    case CommandKind::NewGame:
        panel_.askNewGame();
        break;
    case CommandKind::NewYes:
        // The moves sent still wait for their codes: the player may have had one of them in
        // hand before it answered, or receive it after, and counts it when it plays it.
        table_.ClearGameArea();
        table_.setLabel2(kYourTurn);
        break;
    case CommandKind::NewNo:
        panel_.tellNotReady();
        break;
    case CommandKind::Move:
        table_.setLabel2(kYourTurn);
        newMyZVN = command.move;
        moveInHand_ = true;
        table_.setCommand2Caption(kGoCaption);
        table_.setMovesEnabled(true);
        break;
    case CommandKind::Result: {
        // Only a host that has moved waits for a result, and only for one that answers a move
        // it made: any other code would count a round nobody played. A code answers the
        // newest move the player had seen; the ones before it were never answered.
        if (vConnectMode != 0)
            return;
        const auto answered = std::find(unanswered_.begin(), unanswered_.end(), command.ownMove);
        if (answered == unanswered_.end())
            return;
        unanswered_.erase(unanswered_.begin(), answered + 1);
        table_.myPick(command.ownMove, command.opponentMove);
        break;
    }
    case CommandKind::None:
        break;
    }
}

void Match::readFramed(QByteArrayView bytes)
{
    // Told once, and the connection is on its way down.
    if (frames_.outOfStep())
        return;
    std::vector<Frame> frames;
    frames_.feed(bytes, frames);
    std::vector<Message> messages;
    for (const Frame& frame : frames) {
        if (frame.refused) {
            tell(&lang::MatchTexts::tooLong);
            continue;
        }
        Message message = decodeMessage(frame.payload);
        if (message.kind == MessageKind::Chat)
            panel_.peerSaid(message.text);
        else if (message.kind != MessageKind::KeepAlive)
            messages.push_back(std::move(message));
    }
    if (frames_.outOfStep()) {
        // Whatever comes next would be read from the middle of something: nothing more of
        // this connection can be trusted, chat included, so it ends here and the user is told.
        tell(&lang::MatchTexts::outOfStep);
        link_.closeLink();
        return;
    }
    if (messages.empty())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, messages = std::move(messages), arrivedOn = link_.linkCloses()] {
            QPointer<Match> self(this);
            for (const Message& message : messages) {
                if (!self || !up_ || link_.linkCloses() != arrivedOn)
                    return;
                actFramed(message);
            }
        },
        Qt::QueuedConnection);
}

void Match::actFramed(const Message& message)
{
    const bool host = vConnectMode == 0;
    switch (message.kind) {
    case MessageKind::NewGame:
        if (host)
            return broken();
        panel_.askNewGame();
        return;
    case MessageKind::NewYes:
        if (!host || asked_ == 0)
            return broken();
        --asked_;
        // A promise still open stays: the player may have had it before it answered, or
        // receive it after, and may still answer it. The host's next move replaces it.
        answerWait_.stop();
        table_.ClearGameArea();
        table_.setLabel2(kYourTurn);
        return;
    case MessageKind::NewNo:
        if (!host || asked_ == 0)
            return broken();
        --asked_;
        panel_.tellNotReady();
        return;
    case MessageKind::Commit:
        if (host || message.round <= round_)
            return broken();
        // A promise newer than the one our move answered: the host gave that round up.
        round_ = message.round;
        promise_ = message.bytes;
        stage_ = Stage::Choosing;
        answerWait_.stop();
        told_ = false;
        table_.setLabel2(kYourTurn);
        table_.setCommand2Caption(kGoCaption);
        table_.setMovesEnabled(true);
        return;
    case MessageKind::Move:
        // An answer to a promise since replaced, or given up on, comes late, not false.
        if (host && (message.round < round_ || (voided_ != 0 && message.round == voided_ && stage_ != Stage::Promised)))
            return;
        if (!host || stage_ != Stage::Promised || message.round != round_)
            return broken();
        stage_ = Stage::Idle;
        answerWait_.stop();
        told_ = false;
        sendFramed(framed(MessageKind::Reveal, round_, ownMove_, nonce_));
        table_.myPick(ownMove_, message.move);
        return;
    case MessageKind::Reveal:
        if (host || stage_ != Stage::Revealing || message.round != round_ ||
            commitment(message.move, message.bytes) != promise_)
            return broken();
        stage_ = Stage::Idle;
        answerWait_.stop();
        told_ = false;
        newMyZVN = message.move;
        table_.myPick(ownMove_, message.move);
        return;
    case MessageKind::Chat:
    case MessageKind::KeepAlive:
    case MessageKind::Unknown:
        break;
    }
    broken();
}

void Match::forgetRound()
{
    stage_ = Stage::Idle;
    answerWait_.stop();
    ownMove_ = 0;
    nonce_.clear();
    promise_.clear();
}

void Match::forgetPlay()
{
    forgetRound();
    unanswered_.clear();
    moveInHand_ = false;
}

void Match::voidRound()
{
    if (stage_ == Stage::Idle)
        return;
    if (stage_ == Stage::Promised)
        voided_ = round_;
    const bool host = vConnectMode == 0;
    forgetRound();
    // The round can be played again: the host moves anew, the player waits for its promise.
    table_.setMovesEnabled(host);
    table_.setCommand2Caption(host ? kNewGameCaption : kWaitCaption);
}

void Match::broken()
{
    voidRound();
    if (told_)
        return;
    told_ = true;
    tell(&lang::MatchTexts::broken);
}

void Match::answerTimedOut()
{
    if (stage_ != Stage::Promised && stage_ != Stage::Revealing)
        return;
    voidRound();
    tell(&lang::MatchTexts::timedOut);
}

void Match::peerSilent()
{
    if (up_ && protocol_ == Protocol::Framed && watched_)
        link_.dropLink();
}

void Match::tell(const char* lang::MatchTexts::*which)
{
    const lang::MatchTexts& texts = matchTexts(table_);
    // U+25CF starts no line a peer's text can: every line of theirs is tagged or indented.
    panel_.note(QStringLiteral("\r\n\u25CF ") + lang::text(texts.*which) + QStringLiteral("\r\n"));
}

}  // namespace net
