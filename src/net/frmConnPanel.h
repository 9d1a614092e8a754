#pragma once

#include "net/LinkWatch.h"
#include "net/LocalGames.h"
#include "net/Match.h"
#include "net/RouterPort.h"
#include "net/Winsock.h"
#include "ui/Controls.h"

#include <QDialog>
#include <QRect>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTimer;

namespace net {
class GameTable;
class GamesList;
class IncomingChat;
class InviteLine;
struct Command;
}  // namespace net

namespace ui {
class OpenQuestion;
struct MessageRequest;
enum class Answer;
}  // namespace ui

// The Game Communications Panel: picks the role (host or player), listens or connects, shows
// the connection's state and carries the chat. It receives every game command and acts on the
// game table it serves. Created once and then only hidden and shown; the user cannot close it.
class frmConnPanel : public QDialog, private net::RoundPanel {
    Q_OBJECT
public:
    explicit frmConnPanel(net::GameTable& table);
    ~frmConnPanel() override;

    QString CommandTag;
    QString MessageTag;
    std::array<QString, 10> StateNames;

    net::Winsock wsTic;
    // The two-player round and the protocol it speaks over wsTic.
    net::Match match;
    // The round's fields by the names the panel has always had for them.
    qint32& vConnectMode = match.vConnectMode;
    qint16& newMyZVN = match.newMyZVN;
    qint16& onewgame = match.onewgame;
    // The games on the network, and this one's announcement while it listens.
    net::LocalGames localGames;
    net::GamesList* gamesList = nullptr;
    // The router's forwarding of the port the host listens on, and the line that tells of it.
    net::RouterPort routerPort;
    net::InviteLine* inviteLine = nullptr;

    // Run once, at creation: tags, state names, the host role and this machine's address.
    void Initialize();
    void SetHostProperties();
    void GetConnectState();
    // Enables the table's move buttons with none selected.
    void Enable2p();
    void SendCommand(const QString& sData);
    void SendMessage(const QString& sData);
    // Acts on a game command's payload.
    void GameCmd(const QString& sCmd);

signals:
    // The state box shows the socket's state of this code now.
    void stateShown(qint16 state);

public:
    // The reactions of the controls and of the socket, named for what they answer.
    void optMode_Click(int index);
    void cmdConnect_Click();
    void cmdClose_Click();
    void cmdAdvanced_Click();
    void cmdSend_Click();
    void cmdClear_Click();
    void cmdClearChat_Click();
    void wsTic_ConnectionRequest(qint32 requestId);
    void wsTic_DataArrival(qint64 bytesTotal);
    void Timer1_Timer();
    // loadUp has become 1, or something else Timer1 shows may have changed: it ticks within
    // its interval, then rests until the next such change.
    void wakeTimer1();
    net::IncomingChat& incomingChat() { return *incomingChat_; }

    QTabWidget* SSTab1 = nullptr;
    QTimer* Timer1 = nullptr;
    std::array<ui::OptionButton*, 2> optMode{};
    ui::Label *lblName = nullptr, *lblIPAddress = nullptr, *lblState = nullptr, *lblAdvanced = nullptr,
              *lblPort = nullptr, *lblIncoming = nullptr, *lblOutgoing = nullptr;
    QLineEdit *txtName = nullptr, *txtIPAddress = nullptr, *txtState = nullptr, *txtPort = nullptr;
    QPlainTextEdit *txtIncoming = nullptr, *txtOutgoing = nullptr;
    QPushButton *cmdClose = nullptr, *cmdConnect = nullptr, *cmdAdvanced = nullptr, *cmdClearChat = nullptr,
                *cmdSend = nullptr, *cmdClear = nullptr;

public slots:
    // Escape does not close the panel either.
    void reject() override;

signals:
    // The connection ended without this side's own Close: the other side left, or the link died.
    void otherSideLeft();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A box the other side's command opened, open from then until it is answered or taken
    // away: a peer that repeats a command must not pile one message box onto another.
    struct PeerBox {
        bool open = false;
        std::unique_ptr<ui::OpenQuestion> question;
        void takeAway();
    };

    void buildControls();
    void placeOnPages();
    void applyPanelCaptions(int language);
    void applyRoleCaptions(int language, bool host);
    void raisePeerBox(PeerBox& box, const ui::MessageRequest& request, std::function<void(ui::Answer)> answered);
    void peerSaid(const QString& text) override;
    void note(const QString& entry) override;
    void askNewGame() override;
    void tellNotReady() override;
    void protocolChanged() override { wakeTimer1(); }
    // The boxes the other side's commands opened, taken away unanswered with their connection.
    void takeAwayPeerBoxes();
    QString outgoingText() const;
    // What the panel shows beside the Part's own: the announcement, why the last attempt
    // failed, and that the other side has left.
    void followSocket();

    net::GameTable& table_;
    // Places are designed within the whole container, its tab row included.
    struct Placed {
        QWidget* control;
        QRect designed;
        // Widens, as far as the container allows, when its text needs more room than designed.
        bool grows = false;
    };
    std::vector<Placed> placed_;
    QStackedWidget* pageStack_ = nullptr;
    bool besideOnce_ = false;
    net::LinkWatch linkWatch_;
    net::IncomingChat* incomingChat_ = nullptr;
    // Whether the role button being pressed was already the chosen one.
    bool roleWasChosen_ = false;
    PeerBox newGame_;
    PeerBox notReady_;
    // The port the last fallback wrote into the port field.
    QString fallbackPort_;
};
