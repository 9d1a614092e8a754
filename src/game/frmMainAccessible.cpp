// The main window as an assistive tool meets it: what its pictures and numbers mean, and
// the sentences a screen reader speaks as a game goes on.

#include "game/frmMain.h"

#include "lang/AccessibleTexts.h"
#include "lang/Catalog.h"
#include "net/frmConnPanel.h"
#include "net/IncomingChat.h"
#include "ui/Accessible.h"
#include "ui/Announcer.h"
#include "ui/PacedAnnouncer.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>

namespace {

QString joined(const QStringList& parts)
{
    QStringList said;
    for (const QString& part : parts) {
        if (!part.trimmed().isEmpty())
            said.append(part.trimmed());
    }
    return said.join(QStringLiteral(". "));
}

const lang::AccessibleSentences& sentencesIn(const QString& code)
{
    return lang::accessibleSentences(lang::languageFromCode(code).value_or(lang::Language::ENG));
}

// Alt with a move's letter, out of turn: installed once, as the window is marked.
void sayMovesOutOfTurn(frmMain& window);

}  // namespace

void frmMain::markAccessible()
{
    using ui::accessible::setHeading;
    using ui::accessible::setPressSignal;
    ui::accessible::install();
    setPressSignal(Picture7, "DblClick");
    setPressSignal(Picture11, "Click");
    setPressSignal(Picture12, "Click");
    setHeading(Label10, Label7);
    setHeading(Label11, Label8);
    setHeading(Label12, Label9);
    setHeading(Label14, Label13);
    // The column's numbers are headed by its pictures: the move for the played ones, the won
    // and lost marks beside the others.
    setHeading(Label16, Picture8);
    setHeading(Label22, Picture9);
    setHeading(Label28, Picture10);
    setHeading(Label18, Picture13);
    setHeading(Label24, Picture15);
    setHeading(Label30, Picture16);
    setHeading(Label20, Picture14);
    setHeading(Label26, Picture17);
    setHeading(Label32, Picture18);
    // The statistics column is clipped by the narrow window rather than hidden.
    ui::accessible::followClipping(this);
    returnFocusToMoves();
    sayMovesOutOfTurn(*this);
}

namespace {

// In two-player mode the move buttons are disabled under the focus while the other side plays,
// and Qt moves it on (to Clear, as a rule) or the window has none after a question. When they
// are enabled again the focus comes back to them, so that the keyboard plays at once.
class MovesTakeFocusBack final : public QObject {
public:
    MovesTakeFocusBack(frmMain& window, ui::OptionButton* first) : QObject(first), window_(window), first_(first) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A one-player round disables and enables them too, with the focus left alone.
        if (watched == first_ && event->type() == QEvent::EnabledChange && first_->isEnabled() &&
            window_.isTwoPlayer())
            QTimer::singleShot(0, this, [this] { takeBack(); });
        return false;
    }

private:
    void takeBack()
    {
        ui::OptionButton* const moves[] = {window_.Option1, window_.Option2, window_.Option3};
        QWidget* focus = QApplication::focusWidget();
        if (!window_.isActiveWindow() || !first_->isEnabled())
            return;
        if (focus && focus != window_.Command1 && focus != window_.Command2 && focus != &window_)
            return;
        ui::OptionButton* target = first_;
        for (ui::OptionButton* move : moves) {
            if (move->value())
                target = move;
        }
        target->setFocus(Qt::OtherFocusReason);
    }

    frmMain& window_;
    ui::OptionButton* first_;
};

// A disabled button's access key is no key at all to Qt: on the player's side, before the host
// has moved, Alt with a move's letter found nothing, and a blind player heard nothing either.
// It now tells the player it is the host's turn, and the focus stays where it is.
class MovesOutOfTurn final : public QObject {
public:
    explicit MovesOutOfTurn(frmMain& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->modifiers() != Qt::AltModifier || !waitingForTheHost())
            return false;
        const QKeySequence pressed(key->keyCombination());
        for (ui::OptionButton* move : {window_.Option1, window_.Option2, window_.Option3}) {
            if (!move->isEnabled() && QKeySequence::mnemonic(move->text()).matches(pressed) == QKeySequence::ExactMatch) {
                ui::announce(&window_, lang::text(lang::matchTexts(window_.keySL1).notYourTurn));
                return true;
            }
        }
        return false;
    }

private:
    bool waitingForTheHost() const
    {
        const frmConnPanel* panel = window_.connectionPanelIfLoaded();
        return window_.isTwoPlayer() && panel && panel->vConnectMode == 1;
    }

    frmMain& window_;
};

void sayMovesOutOfTurn(frmMain& window) { window.installEventFilter(new MovesOutOfTurn(window)); }

}  // namespace

void frmMain::returnFocusToMoves()
{
    movesTakeFocusBack_ = new MovesTakeFocusBack(*this, Option1);
    Option1->installEventFilter(movesTakeFocusBack_);
}

void frmMain::applyAccessibleLanguage()
{
    const auto language = lang::languageFromCode(keySL1);
    if (!language)
        return;
    const lang::Column& c = lang::column(*language);
    const lang::AccessibleColumn& a = lang::accessibleColumn(*language);
    using lang::text;

    const QString moves[] = {ui::withoutAccessMarkers(text(c.Option1)), ui::withoutAccessMarkers(text(c.Option2)),
                             ui::withoutAccessMarkers(text(c.Option3))};
    ui::Picture* const yours[] = {Picture1, Picture5, Picture2};
    ui::Picture* const theirs[] = {Picture4, Picture3, Picture6};
    ui::Picture* const column[] = {Picture8, Picture9, Picture10};
    ui::Picture* const won[] = {Picture13, Picture15, Picture16};
    ui::Picture* const lost[] = {Picture14, Picture17, Picture18};
    ui::Label* const played[] = {Label16, Label22, Label28};
    for (size_t i = 0; i < 3; ++i) {
        yours[i]->setAccessibleName(text(a.yourHand[i]));
        theirs[i]->setAccessibleName(text(a.opponentsHand[i]));
        column[i]->setAccessibleName(moves[i]);
        won[i]->setAccessibleName(moves[i] + u' ' + text(a.won));
        lost[i]->setAccessibleName(moves[i] + u' ' + text(a.lost));
        ui::accessible::setHeading(played[i], column[i], moves[i] + u' ' + text(a.played));
    }
    Picture7->setAccessibleName(text(c.Picture7ToolTip));
    Picture11->setAccessibleName(text(c.Picture11ToolTip));
    Picture12->setAccessibleName(text(c.Picture12ToolTip));

    // Icons only: a tool button's name would otherwise be the English text of its action.
    const auto buttons = tbToolBar->actions();
    for (int i = 0; i < int(c.toolTips.size()) && i < buttons.size(); ++i) {
        if (QWidget* button = tbToolBar->widgetForAction(buttons.at(i)))
            button->setAccessibleName(text(c.toolTips[size_t(i)]));
    }
}

// Called when the round's last change is made. In two-player mode the move buttons have just
// been disabled and the focus has moved on (to Clear, as a rule); the announcement does not
// depend on the focus, and comes after the screen reader has been told of the new one.
void frmMain::announceRound() { ui::announce(this, joined({Label2->shownText(), Label3->shownText()})); }

// The panel writes the turn line and then enables the move buttons; the line is spoken once
// the whole command has been handled. It is taken as it was written: a move made before the
// event loop comes back clears the line, and the turn must still be heard, before the outcome.
void frmMain::announceTurn()
{
    QTimer::singleShot(0, this, [this, sentence = Label2->shownText()] { ui::announce(this, sentence); });
}

// The panel shows the connection's state and the chat but says nothing when they change.
void frmMain::announcePanel(frmConnPanel& panel)
{
    // Each arriving message is spoken once, in the current language, and the focus stays where
    // it is; a flood is summarised.
    auto* chat = new ui::PacedAnnouncer(this, [this](int count) {
        return lang::text(sentencesIn(keySL1).moreLines).arg(count);
    });
    connect(&panel.incomingChat(), &net::IncomingChat::peerMessage, chat, [this, chat](const QString& text) {
        const QString said = text.simplified();
        if (!said.isEmpty())
            chat->say(lang::text(sentencesIn(keySL1).peerSays).arg(said));
    });

    // A connection made and a connection ended are spoken, wherever the focus is; the passing
    // states are not. The state box shows the socket's code by its name.
    connect(&panel, &frmConnPanel::stateShown, this,
            [this, &panel, last = qint16(-1), ending = false](qint16 state) mutable {
                const bool wasConnected = last == net::sckConnected;
                last = state;
                if (wasConnected)
                    ending = true;
                // An end is spoken as the state it comes to rest in, not as "Closing"; Listen
                // is heard by the state it brings.
                if (state == net::sckConnected || state == net::sckListening ||
                    (ending && state != net::sckClosing)) {
                    ending = false;
                    ui::announce(this, panel.lblState->shownText() + u' ' + panel.txtState->text());
                }
            });
}
