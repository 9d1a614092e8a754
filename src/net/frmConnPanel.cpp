#include "net/frmConnPanel.h"

#include "net/GameTable.h"
#include "net/GamesList.h"
#include "net/HostText.h"
#include "net/IncomingChat.h"
#include "net/InviteLine.h"
#include "net/ListenPort.h"
#include "net/PanelNotes.h"
#include "net/Wire.h"
#include "ui/Beside.h"
#include "ui/Look.h"
#include "ui/Prompter.h"
#include "ui/Twips.h"
#include "ui/Window.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <utility>

namespace {

constexpr int kWidthTwips = 7425;
constexpr int kHeightTwips = 3015;

constexpr const char* kLanguageCodes[] = {"ENG", "ESP", "FRA", "DEU"};

// One caption in the four languages, in the order of kLanguageCodes.
using Captions = std::array<const char*, 4>;

constexpr Captions kCloseCaptions{"&Close", "&Cierre", "&Fermez", "&Schließen"};
constexpr Captions kIncomingCaptions{"Incoming Text", "Entrante Texto", "Entrant Texte", "Ankommender Text"};
constexpr Captions kOutgoingCaptions{"Outgoing Text", "Saliente texto", "Sortant Texte", "Gehend Text"};
constexpr Captions kSendCaptions{"&Send Text", "&Envíe el texto", "&Envoyez le texte", "&Senden Sie Text"};
constexpr Captions kClearCaptions{"Clea&r Text", "&Borra el texto", "E&ffacez le texte", "&Löschen Sie text"};
constexpr Captions kClearChatCaptions{"&Clear", "&Borran", "E&ffacent", "Lösc&hen"};
constexpr Captions kAdvancedCaptions{"&Advanced", "&Avanzado", "&Avançé", "&Hochentwickelt"};
constexpr Captions kListenCaptions{"&Listen", "&Escuchar", "É&couter", "Ü&berwachen"};
constexpr Captions kConnectCaptions{"C&onnect", "C&onectar", "C&onnexion", "&Verbinden"};
// The main window's hand-off button; its access keys are free there in that language.
constexpr Captions kNewGameCaptions{"&New Game...", "Juego &Nuevo...", "&Nouveau Jeu...", "&Neues Spiel..."};
constexpr Captions kWaitCaptions{"&Wait...", "&Espere...", "Pa&tienter...", "&Warten..."};

QString caption(const Captions& captions, int language) { return QString::fromUtf8(captions[size_t(language)]); }

// The index of a language code, -1 for a code that is none of the four.
int languageIndex(const QString& code)
{
    for (int i = 0; i < 4; ++i) {
        if (code == QLatin1String(kLanguageCodes[i]))
            return i;
    }
    return -1;
}

const QString kPortReminder = QStringLiteral(
    "Remember, if you change the number of your IP socket, be sure that your opponent is using the same socket.");
const QString kNewGameQuestion = QStringLiteral("The host has requested a new game.\r\nAre you ready to play?");
const QString kNotReady =
    QStringLiteral("Your opponent is not ready to play.\r\nPlease ask again, use the chat, or disconnect.");
const QString kShowPort = QStringLiteral("»");
const QString kHidePort = QStringLiteral("«");

}  // namespace

frmConnPanel::frmConnPanel(net::GameTable& table) : QDialog(nullptr), match(wsTic, table, *this), table_(table)
{
    setObjectName(QStringLiteral("frmConnPanel"));
    // Fixed border, a title but no control box: the user cannot close the panel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Game Communications Panel"));
    setFont(ui::designFont(ui::Face::SansSerif, 8.25));
    setFixedSize(ui::twipsSize(kWidthTwips, kHeightTwips));
    buildControls();
    ui::followFrame(this, [this] { ui::placeBeside(this, table_.window()); });

    // It ticks only while something it shows is out of date: a change of the socket's state
    // or loadUp becoming 1 starts it, and the tick that has shown them stops it. An idle
    // game wakes nobody.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &frmConnPanel::Timer1_Timer);

    wsTic.setObjectName(QStringLiteral("wsTic"));
    connect(&wsTic, &net::Winsock::ConnectionRequest, this, &frmConnPanel::wsTic_ConnectionRequest);
    connect(&wsTic, &net::Winsock::DataArrival, this, &frmConnPanel::wsTic_DataArrival);
    connect(&wsTic, &net::Winsock::StateChanged, this, [this] {
        match.linkChanged();
        wakeTimer1();
    });

    Initialize();

    // The first tick shows the state the panel starts in.
    wakeTimer1();

    if (QWidget* owner = table_.window())
        ui::setOwner(this, owner);
}

frmConnPanel::~frmConnPanel()
{
    takeAwayPeerBoxes();
    // Nothing may reach the panel from its socket while it is taken apart.
    wsTic.disconnect(this);
    wsTic.Close();
}

bool frmConnPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pageStack_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeOnPages();
    else if (watched == txtOutgoing && event->type() == QEvent::FocusIn)
        txtOutgoing->selectAll();
    return QDialog::eventFilter(watched, event);
}

void frmConnPanel::Initialize()
{
    MessageTag = net::kMessageTag.toString();
    CommandTag = net::kCommandTag.toString();
    for (size_t i = 0; i < StateNames.size(); ++i)
        StateNames[i] = net::kStateNames[i].toString();
    vConnectMode = 0;
    table_.setCpuOr2p(QStringLiteral("2P"));
    SetHostProperties();
}

void frmConnPanel::SetHostProperties()
{
    txtIPAddress->setText(wsTic.LocalIP());
    txtName->setText(wsTic.LocalHostName());
}

void frmConnPanel::GetConnectState()
{
    const qint16 state = wsTic.State();
    const QString name = state >= 0 && size_t(state) < StateNames.size() ? StateNames[size_t(state)] : QString();
    cmdSend->setEnabled(state == net::Winsock::sckConnected);
    // Rewritten only when it changes.
    if (txtState->text() != name) {
        txtState->setText(name);
        emit stateShown(state);
    }
}

void frmConnPanel::Enable2p() { table_.setMovesEnabled(true); }

void frmConnPanel::SendCommand(const QString& sData) { match.SendCommand(sData); }

void frmConnPanel::SendMessage(const QString& sData) { match.sendChat(sData); }

void frmConnPanel::GameCmd(const QString& sCmd) { match.GameCmd(sCmd); }

void frmConnPanel::peerSaid(const QString& text) { incomingChat_->peerSaid(text); }

void frmConnPanel::note(const QString& entry) { incomingChat_->note(entry); }

void frmConnPanel::askNewGame()
{
    // The question leaves the panel usable: its Close takes the question away, so a peer
    // that asks again the moment it is answered cannot hold the user in it.
    raisePeerBox(newGame_, {kNewGameQuestion, table_.frmCap(), ui::Icon::Question, ui::Buttons::YesNo},
                 [this](ui::Answer answer) { match.answerNewGame(answer == ui::Answer::Yes); });
}

void frmConnPanel::tellNotReady()
{
    // Like the question: a peer that repeats "newno" can neither pile the boxes up nor
    // hold the user in them, one after another.
    raisePeerBox(notReady_, {kNotReady, table_.frmCap(), ui::Icon::Information, ui::Buttons::Ok}, {});
}

void frmConnPanel::PeerBox::takeAway()
{
    open = false;
    question.reset();
}

void frmConnPanel::raisePeerBox(PeerBox& box, const ui::MessageRequest& request,
                                std::function<void(ui::Answer)> answered)
{
    // A peer that repeats the command while its box is open is not shown it again.
    if (box.open)
        return;
    box.open = true;
    QPointer<frmConnPanel> self(this);
    std::unique_ptr<ui::OpenQuestion> question = table_.prompter().raise(
        table_.window(), request, [self, &box, answered = std::move(answered)](ui::Answer answer) {
            if (!self)
                return;
            box.takeAway();
            if (answered)
                answered(answer);
        });
    // A prompter that answers at once has closed the box already.
    if (self && box.open)
        box.question = std::move(question);
}

void frmConnPanel::optMode_Click(int index)
{
    wsTic.Close();
    if (index == vConnectMode)
        return;
    match.setRole(index);
    inviteLine->setHost(index == 0);
    const int language = languageIndex(table_.keySL1());
    if (index == 1) {
        for (ui::OptionButton* button : table_.moveButtons())
            button->setEnabled(false);
        // The user types the host's name or address here.
        txtName->clear();
        txtIPAddress->clear();
        table_.setCpuOr2p(QStringLiteral("1P"));
        applyRoleCaptions(language, false);
        gamesList->setActive(true);
    } else {
        gamesList->setActive(false);
        SetHostProperties();
        Enable2p();
        table_.setCpuOr2p(QStringLiteral("2P"));
        applyRoleCaptions(language, true);
    }
}

void frmConnPanel::cmdConnect_Click()
{
    // Any refusal ends the command silently; the state box shows what the socket reports.
    if (vConnectMode == 0) {
        const std::optional<qint32> port = net::portNumber(txtPort->text());
        if (!port)
            return;
        // Only the port the panel started with falls back when it needs privileges, and the
        // one a fallback chose falls back again when it is taken, while the user types none.
        const bool untouched = !txtPort->isModified() && (txtPort->text() == QString::number(net::kDefaultPort) ||
                                                          txtPort->text() == fallbackPort_);
        const qint32 listened = net::listenOnPort(wsTic, *port, untouched);
        if (listened != 0 && listened != *port)
            txtPort->setText(QString::number(listened));
        if (untouched && listened != 0 && listened != net::kDefaultPort)
            fallbackPort_ = txtPort->text();
    } else {
        const net::HostAndPort typed = net::splitHostText(txtName->text());
        if (typed.refused)
            return;
        wsTic.RemoteHost = typed.host;
        // A port in the text moves to its field; Host Name keeps the host, an IPv6 address in
        // its brackets so that a port typed after it again reads as one.
        if (typed.port) {
            txtName->setText(typed.host.contains(u':') ? u'[' + typed.host + u']' : typed.host);
            txtPort->setText(QString::number(*typed.port));
        }
        const std::optional<qint32> port = net::portNumber(txtPort->text());
        if (!port)
            return;
        wsTic.RemotePort = *port;
        wsTic.Connect();
    }
}

void frmConnPanel::cmdClose_Click()
{
    wsTic.Close();
    takeAwayPeerBoxes();
}

void frmConnPanel::takeAwayPeerBoxes()
{
    // An open new-game question goes with the connection, answering nothing: a late answer
    // would reach nobody, or another opponent who never asked.
    newGame_.takeAway();
    notReady_.takeAway();
}

void frmConnPanel::wsTic_ConnectionRequest(qint32 requestId)
{
    if (vConnectMode != 0)
        return;
    // Closing ends the listening: one opponent at a time.
    if (wsTic.State() != net::Winsock::sckClosed)
        wsTic.Close();
    wsTic.Accept(requestId);
}

void frmConnPanel::wsTic_DataArrival(qint64) { match.bytesArrived(wsTic.TakeBytes()); }

QString frmConnPanel::outgoingText() const
{
    // The raw text keeps what was typed, no-break spaces included; its line breaks go out as CR LF.
    QString text = txtOutgoing->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return text;
}

void frmConnPanel::cmdSend_Click()
{
    txtOutgoing->setFocus();
    const QString text = outgoingText();
    // Text too long for the protocol spoken stays in the box, and the round says why.
    if (!match.sendChat(text))
        return;
    incomingChat_->userSaid(text);
    txtOutgoing->clear();
}

void frmConnPanel::cmdClear_Click() { txtOutgoing->clear(); }

void frmConnPanel::cmdClearChat_Click()
{
    incomingChat_->clear();
    txtOutgoing->setFocus();
}

void frmConnPanel::cmdAdvanced_Click()
{
    if (cmdAdvanced->text() == kHidePort) {
        cmdAdvanced->setText(kShowPort);
        txtPort->hide();
        lblPort->hide();
        return;
    }
    cmdAdvanced->setText(kHidePort);
    table_.prompter().ask(this, {kPortReminder, table_.frmCap(), ui::Icon::Information, ui::Buttons::Ok});
    txtPort->show();
    lblPort->show();
}

void frmConnPanel::applyPanelCaptions(int language)
{
    if (language < 0)
        return;
    cmdClose->setText(caption(kCloseCaptions, language));
    lblIncoming->setCaption(caption(kIncomingCaptions, language));
    lblOutgoing->setCaption(caption(kOutgoingCaptions, language));
    cmdSend->setText(caption(kSendCaptions, language));
    cmdClear->setText(caption(kClearCaptions, language));
    cmdClearChat->setText(caption(kClearChatCaptions, language));
    lblAdvanced->setCaption(caption(kAdvancedCaptions, language));
    cmdAdvanced->setAccessibleName(lblAdvanced->shownText());
}

void frmConnPanel::applyRoleCaptions(int language, bool host)
{
    if (language < 0)
        return;
    cmdConnect->setText(caption(host ? kListenCaptions : kConnectCaptions, language));
    table_.setCommand2Caption(caption(host ? kNewGameCaptions : kWaitCaptions, language));
}

void frmConnPanel::Timer1_Timer()
{
    // Whatever changes while it runs starts it again.
    Timer1->stop();
    if (table_.loadUp() == 1) {
        const int language = languageIndex(table_.keySL1());
        applyPanelCaptions(language);
        applyRoleCaptions(language, optMode[0]->value());
        gamesList->setLanguage(table_.keySL1());
        inviteLine->setLanguage(table_.keySL1());
        table_.setLoadUp(0);
    }
    GetConnectState();
    followSocket();
}

void frmConnPanel::wakeTimer1()
{
    // A timer already running keeps its time: a stream of changes cannot put the tick off.
    if (!Timer1->isActive())
        Timer1->start();
}

void frmConnPanel::followSocket()
{
    const qint16 state = wsTic.State();
    if (state == net::Winsock::sckListening && !localGames.announcing())
        localGames.followListening(true, wsTic.LocalPort, wsTic.LocalHostName());
    else if (state != net::Winsock::sckListening && state != net::Winsock::sckConnectionPending)
        localGames.followListening(false, 0, QString());
    // Kept through a game the listening led to: some routers cut a connection whose forwarding goes.
    const bool hosting = state == net::Winsock::sckListening || state == net::Winsock::sckConnectionPending ||
                         state == net::Winsock::sckConnected || state == net::Winsock::sckClosing;
    routerPort.follow(vConnectMode == 0 && hosting, wsTic.LocalPort);

    // While connected: the protocol spoken; otherwise why the last attempt failed.
    QString why = match.protocolDescription();
    if (why.isEmpty())
        why = net::failureText(wsTic.LastFailure(), table_.keySL1());
    if (txtState->toolTip() != why) {
        txtState->setToolTip(why);
        txtState->setAccessibleDescription(why);
    }

    if (linkWatch_.endedByOtherSide(state, wsTic.closeCount())) {
        incomingChat_->note(net::peerLeftEntry(table_.keySL1()));
        emit otherSideLeft();
    }
    // However the connection ended: the other side leaving, the link dying, a change of role
    // or of play mode.
    if (state != net::Winsock::sckConnected && (newGame_.open || notReady_.open))
        takeAwayPeerBoxes();
}

void frmConnPanel::reject() {}

void frmConnPanel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placeOnPages();
    // Placed beside the game once; afterwards it opens where the user left it.
    if (!besideOnce_) {
        besideOnce_ = true;
        ui::placeBeside(this, table_.window());
    }
}

void frmConnPanel::closeEvent(QCloseEvent* event)
{
    // There is no close box; a close from the window system is refused.
    event->ignore();
}
