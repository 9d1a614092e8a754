#include "net/tcp/RouterPorts.h"

#include "net/tcp/RouterAsk.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace net {

namespace {

// How long the program's end waits for the router to take the forwarding back; a router that
// does not answer by then lets it lapse with its lease.
constexpr auto kRemoveAtExit = std::chrono::milliseconds(1500);

}  // namespace

struct RouterPorts::Shared {
    struct Entry {
        Job job;
        quint64 request;
        quint16 port;
        quint32 lease;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<Entry> jobs;
    bool finished = false;
    // Null once the object is gone: answers then go nowhere.
    RouterPorts* owner = nullptr;
};

RouterPorts::RouterPorts(PortMappingEvents& events, QObject* parent)
    : QObject(parent), events_(events), shared_(std::make_shared<Shared>())
{
    shared_->owner = this;
    worker_ = std::thread(&RouterPorts::work, shared_);
    renewal_.setSingleShot(true);
    QObject::connect(&renewal_, &QTimer::timeout, this, [this] { post(Job::Renew); });
}

RouterPorts::~RouterPorts()
{
    renewal_.stop();
    std::unique_lock lock(shared_->mutex);
    shared_->owner = nullptr;
    shared_->jobs.push_back({Job::Remove, ++request_, 0, 0});
    shared_->jobs.push_back({Job::Quit, request_, 0, 0});
    shared_->wake.notify_one();
    const bool finished = shared_->done.wait_for(lock, kRemoveAtExit, [this] { return shared_->finished; });
    lock.unlock();
    // The thread keeps what it shares alive; left to finish on its own, it ends with the program.
    if (finished)
        worker_.join();
    else
        worker_.detach();
}

void RouterPorts::forward(quint16 port, quint32 leaseSeconds)
{
    renewal_.stop();
    port_ = port;
    lease_ = std::max<quint32>(leaseSeconds, 2);
    post(Job::Forward, port);
}

void RouterPorts::stop()
{
    renewal_.stop();
    port_ = 0;
    post(Job::Remove);
}

void RouterPorts::post(Job job, quint16 port)
{
    const std::lock_guard lock(shared_->mutex);
    // A renewal belongs to the request it renews; anything else starts a new one.
    if (job != Job::Renew)
        ++request_;
    shared_->jobs.push_back({job, request_, port, lease_});
    shared_->wake.notify_one();
}

void RouterPorts::answered(quint64 request, const RouterReport& report, quint32 granted)
{
    if (request != request_ || port_ == 0)
        return;
    // Renewed halfway through the lease the router granted, for the forwarding or the IPv6
    // opening; a permanent one needs none.
    if (granted > 0)
        renewal_.start(std::chrono::milliseconds(qint64(std::min(granted, lease_)) * 500));
    events_.routerAnswered(report);
}

void RouterPorts::work(std::shared_ptr<Shared> shared)
{
    RouterAsk ask;
    for (;;) {
        Shared::Entry entry;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return !shared->jobs.empty(); });
            entry = shared->jobs.front();
            shared->jobs.pop_front();
            // A question that a later request replaces is not asked at all.
            const bool replaced = std::any_of(shared->jobs.begin(), shared->jobs.end(), [](const Shared::Entry& e) {
                return e.job == Job::Forward || e.job == Job::Remove || e.job == Job::Quit;
            });
            if (replaced && (entry.job == Job::Forward || entry.job == Job::Renew))
                continue;
        }
        if (entry.job == Job::Quit)
            break;
        if (entry.job == Job::Remove) {
            ask.remove();
            continue;
        }
        const RouterReport report =
            entry.job == Job::Forward ? ask.forward(entry.port, entry.lease) : ask.renew(entry.lease);
        const quint32 granted = ask.grantedLease();
        const std::lock_guard lock(shared->mutex);
        if (RouterPorts* owner = shared->owner) {
            // Delivered on the owner's thread; dropped with the owner if it goes first.
            QMetaObject::invokeMethod(
                owner, [owner, request = entry.request, report, granted] { owner->answered(request, report, granted); },
                Qt::QueuedConnection);
        }
    }
    const std::lock_guard lock(shared->mutex);
    shared->finished = true;
    shared->done.notify_all();
}

}  // namespace net

extern "C" Q_DECL_EXPORT net::PortMapping* zorvane_make_port_mapping(int interfaceVersion,
                                                                     net::PortMappingEvents* events, QObject* parent)
{
    if (interfaceVersion != net::kPortMappingInterfaceVersion || !events)
        return nullptr;
    return new net::RouterPorts(*events, parent);
}
