#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QAction;
class QLineEdit;
class QMenu;

namespace net {

class LocalGames;

// The list of games found on the network, opened from a drop-down button at the end of the
// Host Name box (or Alt+Down and F4 in it), so that no control of the panel moves. Choosing a
// game fills the host and port boxes. The button shows only in the player role and only while
// there is a game to choose: where nothing is found the panel looks as it always did.
class GamesList : public QObject {
    Q_OBJECT
public:
    GamesList(QLineEdit& hostBox, QLineEdit& portBox, LocalGames& games);

    void setActive(bool active);
    void setLanguage(const QString& languageCode);
    QAction* button() const { return button_; }
    QMenu* menu() const { return menu_; }
    // Opens the list below the Host Name box; nothing when it is empty.
    void open();

    // How often the games listed are asked again while the list can be seen: with the few
    // seconds a silent one is given to answer, an unplugged host is gone within about 10 s.
    static constexpr int kRecheckMs = 6000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void recheckShown();

    QLineEdit& hostBox_;
    QLineEdit& portBox_;
    LocalGames& games_;
    QAction* button_ = nullptr;
    QMenu* menu_ = nullptr;
    bool active_ = false;
    QTimer recheck_;
};

}  // namespace net
