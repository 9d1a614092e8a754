#pragma once

#include "net/Discovery.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

// The games on the local network, and this machine's own while it listens. Discovery is
// loaded the first time either is wanted; until then, and wherever no daemon answers, there
// is nothing to announce to and nothing in the list.
namespace net {

struct FoundGame {
    QString name;
    QString address;
    qint32 port = 0;
    QString version;
};

class LocalGames : public QObject, private DiscoveryEvents {
    Q_OBJECT
public:
    explicit LocalGames(QObject* parent = nullptr);
    ~LocalGames() override;

    // Called as the listening socket stands: announces name on port while listening, and
    // withdraws the announcement as soon as it is not.
    void followListening(bool listening, qint32 port, const QString& name);
    bool announcing() const { return announced_; }
    // The name the network knows this machine's game by, another when the first was taken.
    QString announcedName() const { return announcedName_; }

    // Starts looking for games; the list then follows the network.
    void browse();
    // Asks the games in the list whether they still answer; those that do not leave it
    // within seconds.
    void recheck();
    // One entry per service name, in name order.
    std::vector<FoundGame> games() const;

signals:
    void gamesChanged();

private:
    void serviceFound(const QString& name, const QString& key, const QString& address, qint32 port,
                      const QString& version) override;
    void serviceLost(const QString& name, const QString& key) override;
    void announcedAs(const QString& name) override;
    Discovery* discovery();

    std::unique_ptr<Discovery> discovery_;
    bool tried_ = false;
    bool announced_ = false;
    QString announcedName_;
    // Each name as seen over each interface and address family.
    std::map<QString, std::map<QString, FoundGame>> seen_;
};

}  // namespace net
