#pragma once

#include "net/PortMapping.h"

#include <QObject>
#include <QString>

class QLabel;
class QPushButton;

namespace net {

class RouterPort;

// What the host's line says: where a friend connects, or why no one outside can, and the
// invitation to hand on; all empty while there is nothing to say.
struct InviteText {
    QString sentence;
    QString link;
};
InviteText inviteText(const RouterReport& report, const QString& languageCode);
// Sets label's text in its page's type where it fits the label, smaller where it would not
// (two addresses in a long language take three lines), so that no part of the link is cut off.
void fitText(QLabel& label);

// The host's line on the Connect page, under the state box, with the button that copies the
// invitation: it shows what the router said of the listening port, in the interface
// language. The panel places the two controls; nothing shows while nothing is known.
class InviteLine : public QObject {
    Q_OBJECT
public:
    InviteLine(QWidget* page, RouterPort& router);

    QLabel* lblInvite = nullptr;
    QPushButton* cmdCopyInvite = nullptr;

    void setLanguage(const QString& languageCode);
    // The role the panel is in: the line is the host's only.
    void setHost(bool host);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void copy();

    RouterPort& router_;
    QString language_ = QStringLiteral("ENG");
    bool host_ = true;
};

}  // namespace net
