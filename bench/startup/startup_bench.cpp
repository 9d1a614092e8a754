// Starts the Zorvane start-up program, a bare Qt window program and a plain-Qt window of the
// same kind in turn, each as a whole process, and compares the time from exec to each one's
// first complete frame, and their peak memory, on the offscreen platform and, when asked, on an
// X display beside it.

#include <spawn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Sample {
    double frameMs = 0;
    double exitMs = 0;
    double cpuMs = 0;
    double peakRssMiB = 0;
};

struct Program {
    std::string label;
    std::string path;
    std::vector<Sample> samples;
    // Arguments after the program's name: the game file the main window is started with.
    std::vector<std::string> arguments = {};
};

// Where the windows go: the environment the three programs start with.
struct Platform {
    std::string label;
    std::vector<std::string> environment;
    Program zorvane;
    Program bare;
    Program plain;
};

double toMs(const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; }

long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

std::string readAll(const fs::path& file)
{
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readPipe(int fd)
{
    std::string text;
    char buffer[64];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, size_t(got));
        else if (got == 0 || errno != EINTR)
            return text;
    }
}

// The program's environment: ours, with the platform's variables in place of any we have.
std::vector<std::string> environmentWith(const std::vector<std::string>& overrides)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        const bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                          [&name](const std::string& o) { return o.starts_with(name + "="); });
        if (!replaced)
            result.push_back(text);
    }
    result.insert(result.end(), overrides.begin(), overrides.end());
    return result;
}

// One run from the spawn to the reaped exit. The program writes the moment of its first
// complete frame to a pipe on descriptor 3; its output goes to a log that is shown only when
// the run fails, so that terminal output costs no program anything.
Sample runOnce(const Program& program, const std::vector<std::string>& environment, const fs::path& log)
{
    constexpr int kFrameFd = 3;
    int frame[2];
    if (pipe2(frame, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, frame[1], kFrameFd);

    std::vector<std::string> env = environment;
    env.push_back("STARTUP_FRAME_FD=" + std::to_string(kFrameFd));
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{program.path};
    args.insert(args.end(), program.arguments.begin(), program.arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const long long start = nowNs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(frame[1]);
    if (spawned != 0) {
        close(frame[0]);
        throw std::runtime_error("cannot start " + program.path + ": " + std::strerror(spawned));
    }
    const std::string reported = readPipe(frame[0]);
    close(frame[0]);

    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(std::string("wait4: ") + std::strerror(errno));
    }
    const long long end = nowNs();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string how = WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                                  : "was killed by signal " + std::to_string(WTERMSIG(status));
        throw std::runtime_error(program.label + " " + how + "; its output:\n" + readAll(log));
    }
    const long long frameAt = std::atoll(reported.c_str());
    if (frameAt <= start || frameAt > end)
        throw std::runtime_error(program.label + " did not report its first frame; its output:\n" + readAll(log));
    // ru_maxrss is in KiB on Linux.
    return {double(frameAt - start) / 1e6, double(end - start) / 1e6, toMs(usage.ru_utime) + toMs(usage.ru_stime),
            double(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

template <typename Field>
std::vector<double> column(const Program& program, Field field)
{
    std::vector<double> values;
    for (const Sample& sample : program.samples)
        values.push_back(sample.*field);
    return values;
}

// A settings folder in which the first-start file-type registration has already happened, as on
// every start but the first: that one-off step is not what this compares.
fs::path makeSettingsFolder()
{
    std::string pattern = (fs::temp_directory_path() / "zorvane-startup-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    const fs::path root(pattern);
    fs::create_directories(root / "config" / "Zorvane");
    fs::create_directories(root / "data");
    std::ofstream(root / "config" / "Zorvane" / "Zorvane.conf") << "[Startup]\nAssocCheck=TRUE\n";
    return root;
}

// A game file of about `megabytes` MB: its header, then blocks of twelve values, the shape of a
// file that many games were appended to.
fs::path writeGameFile(const fs::path& folder, long megabytes)
{
    const fs::path file = folder / "large.zvn";
    std::ofstream out(file, std::ios::binary);
    out << "\"Zorvane Game File\"\r\n\"Copyright 2001 Zorvane Team\"\r\n17\r\n";
    std::string block;
    for (unsigned seed = 1; block.size() < 4 * 1024 * 1024;) {
        seed = seed * 1103515245u + 12345u;
        block += std::to_string((seed >> 16) % 32768) + "\r\n";
    }
    for (long written = 0; written < megabytes * 1024 * 1024; written += long(block.size()))
        out << block;
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

// An X server of the benchmark's own, without a window manager, on the display asked for;
// stopped when the benchmark ends.
class Xvfb {
public:
    explicit Xvfb(const std::string& display)
    {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        std::vector<std::string> args{"Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                                      "-displayfd", "3"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        if (spawned != 0) {
            close(ready[0]);
            throw std::runtime_error(std::string("cannot start Xvfb: ") + std::strerror(spawned));
        }
        // The server writes its display number once it takes connections; it closes the pipe
        // without a word when it cannot start (a display in use, say).
        const std::string number = readPipe(ready[0]);
        close(ready[0]);
        if (number.empty()) {
            stop();
            throw std::runtime_error("Xvfb did not start on " + display + " (is the display in use?)");
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    ~Xvfb() { stop(); }

private:
    void stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = 0;
    }

    pid_t pid_ = 0;
};

void usage(const char* self)
{
    std::cerr << "usage: " << self
              << " [--runs N] [--warmup N] [--xvfb DISPLAY | --display DISPLAY] [--game-file-mb N]"
                 " [ZORVANE_PROGRAM BARE_PROGRAM PLAIN_PROGRAM]\n"
                 "  --runs N           timed runs of each program on each platform (default 30)\n"
                 "  --warmup N         untimed runs of each program first (default 3)\n"
                 "  --xvfb DISPLAY     start Xvfb on DISPLAY (say :38) and measure there as well as offscreen\n"
                 "  --display DISPLAY  measure on this running X display as well as offscreen\n"
                 "  --game-file-mb N   start the main window with a game file of N MB named on its command line\n"
                 "Without either, the windows go to the offscreen platform, or to QT_QPA_PLATFORM when it is set.\n";
}

void printRow(const Program& program)
{
    const std::vector<double> frame = column(program, &Sample::frameMs);
    std::printf("%-22s %9.1f ms %9.1f ms %9.1f ms %9.1f ms %11.1f MiB\n", program.label.c_str(), median(frame),
                *std::min_element(frame.begin(), frame.end()), median(column(program, &Sample::exitMs)),
                median(column(program, &Sample::cpuMs)), median(column(program, &Sample::peakRssMiB)));
}

// The goals: the main window's first frame at most 1.3 times the bare window's and 0.9 times the
// plain window's, its peak memory at most 1.25 times the bare window's. The times are set for a
// real display; a row measured beside one shows its times' ratios without a verdict.
void printPlatform(const Platform& platform, bool judged)
{
    std::printf("\n%s\n", platform.label.c_str());
    std::printf("%-22s %12s %12s %12s %12s %15s\n", "", "frame median", "frame min", "exit median", "CPU median",
                "peak RSS median");
    printRow(platform.bare);
    printRow(platform.plain);
    printRow(platform.zorvane);

    auto ratio = [](const Program& a, const Program& b, double Sample::*field) {
        return median(column(a, field)) / median(column(b, field));
    };
    auto verdict = [](double value, double goal, bool judge = true) {
        return !judge ? "set for the display above" : value <= goal ? "met" : "NOT met";
    };
    constexpr double kBareGoal = 1.3;
    constexpr double kPlainGoal = 0.9;
    constexpr double kMemoryGoal = 1.25;
    const double bare = ratio(platform.zorvane, platform.bare, &Sample::frameMs);
    const double plain = ratio(platform.zorvane, platform.plain, &Sample::frameMs);
    const double memory = ratio(platform.zorvane, platform.bare, &Sample::peakRssMiB);
    std::printf("first frame %.2fx the bare window (goal <= %.2fx: %s)\n", bare, kBareGoal, verdict(bare, kBareGoal, judged));
    std::printf("first frame %.2fx the plain-Qt window of the same kind (goal <= %.2fx: %s); it is %.2fx the bare one\n",
                plain, kPlainGoal, verdict(plain, kPlainGoal, judged), ratio(platform.plain, platform.bare, &Sample::frameMs));
    std::printf("peak memory %.2fx the bare window (goal <= %.2fx: %s), %.2fx the plain-Qt window\n", memory,
                kMemoryGoal, verdict(memory, kMemoryGoal), ratio(platform.zorvane, platform.plain, &Sample::peakRssMiB));
}

}  // namespace

int main(int argc, char* argv[])
{
    int runs = 30;
    int warmup = 3;
    std::string display;
    bool startXvfb = false;
    long gameFileMb = 0;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--warmup" && i + 1 < argc) {
            warmup = std::max(0, std::atoi(argv[++i]));
        } else if ((arg == "--display" || arg == "--xvfb") && i + 1 < argc && display.empty()) {
            startXvfb = arg == "--xvfb";
            display = argv[++i];
        } else if (arg == "--game-file-mb" && i + 1 < argc) {
            gameFileMb = std::max(1L, std::atol(argv[++i]));
        } else if (arg == "--help" || arg == "-h") {
            usage(argv[0]);
            return 0;
        } else if (!arg.starts_with("--")) {
            programs.push_back(arg);
        } else {
            usage(argv[0]);
            return 2;
        }
    }
    if (programs.empty())
        programs = {ZORVANE_STARTUP_PROGRAM, BARE_STARTUP_PROGRAM, PLAIN_STARTUP_PROGRAM};
    if (programs.size() != 3) {
        usage(argv[0]);
        return 2;
    }

    fs::path root;
    std::vector<std::string> gameFile;
    try {
        root = makeSettingsFolder();
        if (gameFileMb > 0)
            gameFile.push_back(writeGameFile(root, gameFileMb).string());
    } catch (const std::exception& error) {
        std::cerr << "startup_bench: FAILED: " << error.what() << '\n';
        std::error_code ignored;
        fs::remove_all(root, ignored);
        return 2;
    }
    const std::vector<std::string> settings{"XDG_CONFIG_HOME=" + (root / "config").string(),
                                            "XDG_DATA_HOME=" + (root / "data").string()};
    auto platform = [&](std::string label, std::vector<std::string> variables) {
        variables.insert(variables.end(), settings.begin(), settings.end());
        return Platform{std::move(label), environmentWith(variables), {"Zorvane main window", programs[0], {}, gameFile},
                        {"bare Qt window", programs[1], {}}, {"plain Qt, same kind", programs[2], {}}};
    };
    std::vector<Platform> platforms;
    if (!display.empty())
        platforms.push_back(platform("X display " + display + (startXvfb ? " (Xvfb, no window manager)" : ""),
                                     {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display}));
    if (!display.empty() || !std::getenv("QT_QPA_PLATFORM"))
        platforms.push_back(platform("offscreen", {"QT_QPA_PLATFORM=offscreen"}));
    else
        platforms.push_back(platform(std::getenv("QT_QPA_PLATFORM"), {}));
    const fs::path log = root / "child.log";

    int status = 0;
    try {
        std::unique_ptr<Xvfb> server;
        if (startXvfb)
            server = std::make_unique<Xvfb>(display);
        for (Platform& p : platforms) {
            for (int i = 0; i < warmup; ++i) {
                for (Program* program : {&p.zorvane, &p.bare, &p.plain})
                    runOnce(*program, p.environment, log);
            }
        }
        // Turning which goes first spreads any drift of the machine over all three evenly, and
        // the platforms take turns for the same reason.
        for (int i = 0; i < runs; ++i) {
            for (Platform& p : platforms) {
                Program* order[] = {&p.zorvane, &p.bare, &p.plain};
                for (int k = 0; k < 3; ++k) {
                    Program& program = *order[(i + k) % 3];
                    program.samples.push_back(runOnce(program, p.environment, log));
                }
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "startup_bench: FAILED: " << error.what() << '\n';
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    if (status != 0)
        return status;

    std::printf("From exec to the first complete frame, whole process, %d runs each after %d warm-up runs\n", runs,
                warmup);
    if (gameFileMb > 0)
        std::printf("The main window is started with a game file of %ld MB named on its command line\n", gameFileMb);
    for (const Platform& p : platforms)
        printPlatform(p, &p == &platforms.front());
    return 0;
}
