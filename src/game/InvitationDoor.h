#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace game {

// How a second start of the program hands the invitation it was given to the copy already
// running, and exits: a local socket in the user's own runtime folder, which the running
// copy listens on. Plain sockets of the system, so that a start pays for no network library.
class InvitationDoor : public QObject {
    Q_OBJECT
public:
    // path: the socket's file; empty takes the user's usual one.
    explicit InvitationDoor(const QString& path = QString(), QObject* parent = nullptr);
    ~InvitationDoor() override;

    // True when a running copy took link.
    bool handOver(const QString& link) const;
    // Starts taking the links of later starts; false where that cannot be.
    bool open();
    QString path() const { return path_; }

signals:
    void arrived(const QString& link);

private:
    void takeOne();

    QString path_;
    int listener_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace game
