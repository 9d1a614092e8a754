#pragma once

#include <QtGlobal>

namespace net {

// How long a connection may go without an answer from the peer before the system ends it,
// whether it was idle (keepalive probes) or had data waiting to be acknowledged.
struct DeadLinkTimes {
    int deadLinkSeconds;
    int keepIdleSeconds;
    int keepIntervalSeconds;
    int keepCount;
};

// A connection whose owner does not watch the peer itself: the system notices a peer that
// vanished (cable pulled, machine off) within about 20 s.
inline constexpr DeadLinkTimes kSystemWatches{20, 5, 3, 5};
// A connection whose owner hears from the peer every few seconds and ends it itself after a
// shorter silence: the system only backs that up, and does not cut a link that loses many
// packets but still carries them in the end.
inline constexpr DeadLinkTimes kOwnerWatches{120, 30, 10, 9};

// Sets the options on a connected socket's descriptor. Nothing changes on the wire but the
// system's own probes. False when the system refused one.
bool noticeDeadLink(qintptr descriptor, const DeadLinkTimes& times);

}  // namespace net
