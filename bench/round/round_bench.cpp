// One one-player round on a started main window under the offscreen platform: from a person's
// click on a move button to the window's new frame, beside a bare Qt window repainting the same
// area, and the round's own work without the repaint.

#include "game/frmMain.h"
#include "ui/Prompter.h"

#include <QApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QTemporaryDir>
#include <QTest>

#include "BenchTimes.h"
#include "BenchSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>
#include <string>

namespace {

// What a person waits for, and its yardstick.
constexpr const char* kHeadline = "round/click+repaint";
constexpr const char* kBareRepaint = "bare/repaint";
// The round's own work, up to the labels' repaint requested, has a goal of its own, and so has
// the press and release with the repaint the release makes at once.
constexpr double kGoalMicroseconds = 40.0;
constexpr double kMouseGoalMicroseconds = 450.0;
constexpr const char* kGoalBenchmark = "round/click";
// The user's move turns every round and the computer's every three, so the rounds repeat
// every nine.
constexpr int kRoundsInCycle = 9;
// Every round adds one to the games shown; resetting well before the counters stop at 32767
// keeps each round writing new numbers, as a real game does.
constexpr int kRoundsBetweenResets = 9000;
// With --rounds, the first and the last this many rounds are set side by side.
constexpr size_t kRoundsCompared = 1000;

// No round asks anything. Should one start to, the benchmark reports it instead of blocking.
class CountingPrompter final : public ui::Prompter {
public:
    int asked = 0;
    ui::Answer ask(QWidget*, const ui::MessageRequest& request) override
    {
        ++asked;
        return request.buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::No;
    }
    std::optional<QString> chooseFile(QWidget*, const ui::FileDialogRequest&) override
    {
        ++asked;
        return std::nullopt;
    }
};

// Rock, paper and scissors for the computer in turn, each held for three rounds, so that with
// the user's moves turning every round the nine pairs come once in every nine rounds.
class Draws {
public:
    float operator()() { return kValues[(next_++ / 3) % 3]; }

private:
    static constexpr std::array<float, 3> kValues{0.1f, 0.4f, 0.8f};
    unsigned next_ = 0;
};

class PaintCounter final : public QObject {
public:
    long paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The part of a window that its widgets' paint events covered, in the window's coordinates.
class RepaintedArea final : public QObject {
public:
    explicit RepaintedArea(QWidget& window) : window_(window) { QCoreApplication::instance()->installEventFilter(this); }
    ~RepaintedArea() override { QCoreApplication::instance()->removeEventFilter(this); }
    QRegion take() { return std::exchange(area_, QRegion()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->window() == &window_)
                area_ += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(&window_, QPoint()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
    QRegion area_;
};

void resetCounters(frmMain& w)
{
    for (qint16* counter : {&w.wins_amt, &w.loss_amt, &w.tie_amt, &w.rocks_amt, &w.paps_amt, &w.scis_amt, &w.rw_amt,
                            &w.pw_amt, &w.sw_amt, &w.rl_amt, &w.pl_amt, &w.sl_amt, &w.doneSomething})
        *counter = 0;
}

// Every round starts as a person's click does: with the event loop idle and the window painted.
// Without that the events that showing a picture posts would pile up round after round, and
// the cost of posting the next one grows with the queue.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

enum class Input {
    // QAbstractButton::click(): the button's own signals, as a keyboard or program click; the
    // round ends with the labels' texts and sizes set and their repaint requested.
    Click,
    // A press and a release through QApplication::notify. On release the button repaints
    // itself at once, and with it everything the round changed.
    Mouse,
    // A press and a release, then the event loop's processing of whatever the round left,
    // until the new frame is in the window: what a person waits for.
    MouseAndRepaint,
};

void click(ui::OptionButton* button, Input input)
{
    if (input == Input::Click)
        button->click();
    else
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    if (input == Input::MouseAndRepaint)
        QCoreApplication::processEvents();
}

void playRounds(benchmark::State& state, frmMain& w, const CountingPrompter& prompter, Input input)
{
    ui::OptionButton* const buttons[] = {w.Option1, w.Option2, w.Option3};
    PaintCounter paintCounter;
    w.Label3->installEventFilter(&paintCounter);

    long rounds = 0;
    long timedPaints = 0;
    // Each round's own time, so that a cost that grows with the rounds played shows.
    std::vector<double> perRound;
    for (auto _ : state) {
        state.PauseTiming();
        if (rounds % kRoundsBetweenResets == 0)
            resetCounters(w);
        settle();
        const long paintsBefore = paintCounter.paints;
        state.ResumeTiming();

        ui::OptionButton* const button = buttons[rounds % 3];
        const qint16 before = w.doneSomething;
        // A button that cannot be clicked, as a round that broke the move buttons would leave it.
        if (faultInjected("round"))
            button->setEnabled(false);
        const auto started = std::chrono::steady_clock::now();
        click(button, input);
        perRound.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
        timedPaints += paintCounter.paints - paintsBefore;
        if (w.doneSomething == before || !button->isEnabled() || button->isChecked()) {
            state.SkipWithError("the click did not play a whole round");
            break;
        }
        ++rounds;
    }
    w.Label3->removeEventFilter(&paintCounter);
    if (prompter.asked != 0)
        state.SkipWithError("a round asked a question");
    // The outcome sentence is painted once a round where the timing includes the repaint, and
    // never where it does not.
    state.counters["outcome paints/round"] = double(timedPaints) / double(std::max(rounds, 1L));
    // The median of the first and of the last thousand rounds.
    const auto medianOf = [](std::vector<double> times) {
        std::nth_element(times.begin(), times.begin() + long(times.size() / 2), times.end());
        return times.empty() ? 0.0 : times[times.size() / 2];
    };
    const size_t span = std::min<size_t>(perRound.size(), kRoundsCompared);
    state.counters["first 1000 us"] = medianOf({perRound.begin(), perRound.begin() + long(span)});
    state.counters["last 1000 us"] = medianOf({perRound.end() - long(span), perRound.end()});
}

// The areas a cycle of rounds repaints, played as the headline plays them, untimed.
std::vector<QRegion> repaintedAreas(frmMain& w)
{
    ui::OptionButton* const buttons[] = {w.Option1, w.Option2, w.Option3};
    std::vector<QRegion> areas;
    RepaintedArea area(w);
    for (int round = 0; round < kRoundsInCycle; ++round) {
        settle();
        area.take();
        click(buttons[round % 3], Input::MouseAndRepaint);
        areas.push_back(area.take());
    }
    return areas;
}

// The yardstick of the round's repaint: a bare window of the main window's size, repainting
// the areas the round repainted, one round's in turn each iteration, through the same event
// loop, repaint manager and backing store. It draws only its background.
void repaintBare(benchmark::State& state, frmMain& w, QWidget& bare)
{
    const std::vector<QRegion> areas = repaintedAreas(w);
    PaintCounter paintCounter;
    bare.installEventFilter(&paintCounter);
    long rounds = 0;
    qint64 pixels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        settle();
        state.ResumeTiming();
        const QRegion& area = areas[size_t(rounds % kRoundsInCycle)];
        bare.update(area);
        QCoreApplication::processEvents();
        ++rounds;
    }
    bare.removeEventFilter(&paintCounter);
    for (const QRegion& area : areas) {
        for (const QRect& rect : area)
            pixels += qint64(rect.width()) * rect.height();
    }
    if (paintCounter.paints < rounds)
        state.SkipWithError("the bare window did not repaint every time");
    state.counters["pixels/round"] = double(pixels) / double(areas.size());
}

// The console table, then each result beside the goal.
class GoalReporter final : public TimesReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        TimesReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto first = run.counters.find("first 1000 us");
            const auto last = run.counters.find("last 1000 us");
            if (!run.error_occurred && run.run_type == Run::RT_Iteration && first != run.counters.end() &&
                last != run.counters.end())
                firstAndLast_[run.run_name.function_name] = {first->second, last->second, run.iterations};
        }
    }

    void printGoals() const
    {
        const std::optional<double> headline = time(kHeadline);
        const std::optional<double> bare = time(kBareRepaint);
        if (headline && bare) {
            std::printf("\nOne one-player round as a person waits for it, from the click to the new frame, beside a\n"
                        "bare Qt window repainting the same area in the same run:\n"
                        "  %-28s %9.2f us\n  %-28s %9.2f us\n  the round is %.1fx the bare repaint\n",
                        kHeadline, *headline, kBareRepaint, *bare, *headline / *bare);
        }
        std::printf("\nThe round's own work, from the click to the labels' repaint requested (goal <= %.0f us):\n",
                    kGoalMicroseconds);
        for (const auto& [name, microseconds] : times()) {
            if (name.starts_with(kGoalBenchmark) && !name.starts_with(kHeadline))
                std::printf("  %-28s %9.2f us  %s\n", name.c_str(), microseconds,
                            microseconds <= kGoalMicroseconds ? "met" : "NOT met");
        }
        std::printf("The round through the mouse's input path, with the repaint the release makes at once "
                    "(goal <= %.0f us):\n",
                    kMouseGoalMicroseconds);
        for (const auto& [name, microseconds] : times()) {
            if (name.starts_with("round/mouse"))
                std::printf("  %-28s %9.2f us  %s\n", name.c_str(), microseconds,
                            microseconds <= kMouseGoalMicroseconds ? "met" : "NOT met");
        }
        std::printf("The first and the last %zu rounds, medians (goal: the last within 10%% of the first):\n",
                    kRoundsCompared);
        for (const auto& [name, figures] : firstAndLast_) {
            if (figures.rounds < 2 * long(kRoundsCompared))
                continue;
            std::printf("  %-28s %9.2f us, after %ld rounds %9.2f us (%+.1f%%: %s)\n", name.c_str(), figures.first,
                        figures.rounds, figures.last, (figures.last / figures.first - 1) * 100,
                        figures.last <= figures.first * 1.1 ? "met" : "NOT met");
        }
    }

private:
    struct FirstAndLast {
        double first;
        double last;
        long rounds;
    };
    std::map<std::string, FirstAndLast> firstAndLast_;
};

}  // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir settingsRoot;
    if (!useOwnSettings(settingsRoot)) {
        std::fprintf(stderr, "cannot write the settings file\n");
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zorvane"));
    QApplication::setApplicationName(QStringLiteral("Zorvane"));
    // --rounds N plays exactly N rounds in each benchmark, and compares its first and last
    // thousand: a round must cost as much after an evening of rounds as at the start.
    long fixedRounds = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            fixedRounds = std::max(1L, std::atol(argv[i + 1]));
            std::copy(argv + i + 2, argv + argc, argv + i);
            argc -= 2;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    CountingPrompter prompter;
    frmMain w({&prompter, Draws(), QString()});
    w.load();
    if (!QTest::qWaitForWindowExposed(&w)) {
        return benchFailed("round_bench", "the main window was never shown");
    }

    // Beside the main window, so that on a real display neither covers the other.
    QWidget bare;
    bare.setWindowTitle(QStringLiteral("bare"));
    bare.resize(w.size());
    bare.move(w.frameGeometry().topRight() + QPoint(16, 0));
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare)) {
        return benchFailed("round_bench", "the bare window was never shown");
    }

    auto add = [&](const char* name, Input input) {
        benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(name, [&, input](benchmark::State& state) {
            playRounds(state, w, prompter, input);
        });
        bench->Unit(benchmark::kMicrosecond);
        if (fixedRounds > 0)
            bench->Iterations(fixedRounds);
    };
    add(kHeadline, Input::MouseAndRepaint);
    benchmark::RegisterBenchmark(kBareRepaint, [&](benchmark::State& state) { repaintBare(state, w, bare); })
        ->Unit(benchmark::kMicrosecond);
    add(kGoalBenchmark, Input::Click);
    add("round/mouse", Input::Mouse);

    GoalReporter reporter;
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::string failures = reporter.failures({});
    if (ran == 0 || !failures.empty())
        return benchFailed("round_bench", "a measurement did not happen:" + (ran == 0 ? std::string(" none ran") : failures));
    reporter.printGoals();
    return 0;
}
