#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

namespace ui {

// Sentences that may come faster than a person can hear them, as a chat flood does, spoken
// through a window's announcements: the first at once, then at most one utterance an interval.
// What came meanwhile is said itself when it is a single sentence, and counted otherwise
// ("12 more lines"), so a flood is summarised rather than read line by line.
class PacedAnnouncer final : public QObject {
public:
    // The words for a count of sentences not read out, asked when they are due.
    using Summary = std::function<QString(int)>;

    PacedAnnouncer(QWidget* window, Summary summary, std::chrono::milliseconds interval = std::chrono::seconds(1));

    void say(const QString& sentence);

private:
    void utter(const QString& words);
    void due();

    QPointer<QWidget> window_;
    Summary summary_;
    QTimer pause_;
    // Only the first sentence waiting is kept: when more come, they are only counted.
    QString waiting_;
    int waitingCount_ = 0;
};

}  // namespace ui
