#pragma once

#include "net/PortMapping.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <thread>

namespace net {

// The forwarding of the listening port, asked on a thread of its own: the router's answers
// take up to seconds, and no question may hold up the window or Listen. The answers come
// back as queued calls on the thread that made the object.
class RouterPorts final : public QObject, public PortMapping {
public:
    RouterPorts(PortMappingEvents& events, QObject* parent);
    ~RouterPorts() override;

    void forward(quint16 port, quint32 leaseSeconds) override;
    void stop() override;

private:
    struct Shared;
    enum class Job { Forward, Renew, Remove, Quit };
    void post(Job job, quint16 port = 0);
    void answered(quint64 request, const RouterReport& report, quint32 granted);
    static void work(std::shared_ptr<Shared> shared);

    PortMappingEvents& events_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    QTimer renewal_;
    // Answers to an earlier request than this one are out of date.
    quint64 request_ = 0;
    quint32 lease_ = 0;
    quint16 port_ = 0;
};

}  // namespace net
