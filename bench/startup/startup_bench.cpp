// Starts the Zorvane start-up program, a bare Qt window program and a plain-Qt window of the
// same kind in turn, each as a whole process, and compares their wall time and peak memory.

#include <spawn.h>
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
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
    double peakRssMiB = 0;
};

struct Program {
    std::string label;
    std::string path;
    std::vector<Sample> samples;
};

double toMs(const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; }

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::string readAll(const fs::path& file)
{
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One run from the spawn to the reaped exit. The child's output goes to a log that is shown
// only when the run fails, so that terminal output costs neither program anything.
Sample runOnce(const Program& program, const fs::path& log)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    char* argv[] = {const_cast<char*>(program.path.c_str()), nullptr};
    const double start = nowMs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program.path + ": " + std::strerror(spawned));

    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(std::string("wait4: ") + std::strerror(errno));
    }
    const double wall = nowMs() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string how = WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                                  : "was killed by signal " + std::to_string(WTERMSIG(status));
        throw std::runtime_error(program.label + " " + how + "; its output:\n" + readAll(log));
    }
    // ru_maxrss is in KiB on Linux.
    return {wall, toMs(usage.ru_utime) + toMs(usage.ru_stime), double(usage.ru_maxrss) / 1024.0};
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

void usage(const char* self)
{
    std::cerr << "usage: " << self << " [--runs N] [--warmup N] [--display DISPLAY] [ZORVANE_PROGRAM BARE_PROGRAM PLAIN_PROGRAM]\n"
                 "  --runs N           timed runs of each program (default 30)\n"
                 "  --warmup N         untimed runs of each program first (default 3)\n"
                 "  --display DISPLAY  show the windows on this X display (default: the offscreen platform,\n"
                 "                     or QT_QPA_PLATFORM when it is set)\n";
}

void printRow(const Program& program)
{
    const std::vector<double> wall = column(program, &Sample::wallMs);
    std::printf("%-22s %9.1f ms %9.1f ms %9.1f ms %11.1f MiB\n", program.label.c_str(), median(wall),
                *std::min_element(wall.begin(), wall.end()), median(column(program, &Sample::cpuMs)),
                median(column(program, &Sample::peakRssMiB)));
}

}  // namespace

int main(int argc, char* argv[])
{
    int runs = 30;
    int warmup = 3;
    std::string display;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--warmup" && i + 1 < argc) {
            warmup = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--display" && i + 1 < argc) {
            display = argv[++i];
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

    Program zorvane{"Zorvane main window", programs[0], {}};
    Program bare{"bare Qt window", programs[1], {}};
    Program plain{"plain Qt, same kind", programs[2], {}};

    fs::path root;
    try {
        root = makeSettingsFolder();
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 2;
    }
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    if (!display.empty()) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    const fs::path log = root / "child.log";

    int status = 0;
    try {
        Program* order[] = {&zorvane, &bare, &plain};
        for (int i = 0; i < warmup; ++i) {
            for (Program* program : order)
                runOnce(*program, log);
        }
        // Turning which goes first spreads any drift of the machine over all three evenly.
        for (int i = 0; i < runs; ++i) {
            for (int k = 0; k < 3; ++k) {
                Program& program = *order[(i + k) % 3];
                program.samples.push_back(runOnce(program, log));
            }
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    if (status != 0)
        return status;

    std::printf("Start to the first painted window, whole process, %d runs each after %d warm-up runs (%s)\n\n",
                runs, warmup, std::getenv("QT_QPA_PLATFORM"));
    std::printf("%-22s %12s %12s %12s %15s\n", "", "wall median", "wall min", "CPU median", "peak RSS median");
    printRow(bare);
    printRow(plain);
    printRow(zorvane);

    auto ratio = [](const Program& a, const Program& b, double Sample::*field) {
        return median(column(a, field)) / median(column(b, field));
    };
    auto verdict = [](double value, double goal) { return value <= goal ? "met" : "NOT met"; };
    constexpr double kTimeGoal = 1.4;
    constexpr double kMemoryGoal = 1.25;
    const double time = ratio(zorvane, bare, &Sample::wallMs);
    const double memory = ratio(zorvane, bare, &Sample::peakRssMiB);
    const double plainTime = ratio(zorvane, plain, &Sample::wallMs);
    std::printf("\nwall time   %.2fx the bare window (goal <= %.2fx: %s)\n", time, kTimeGoal, verdict(time, kTimeGoal));
    std::printf("peak memory %.2fx the bare window (goal <= %.2fx: %s)\n", memory, kMemoryGoal,
                verdict(memory, kMemoryGoal));
    std::printf("wall time   %.2fx the plain-Qt window of the same kind (goal <= 1.00x: %s); it is %.2fx the bare one\n",
                plainTime, verdict(plainTime, 1.0), ratio(plain, bare, &Sample::wallMs));
    std::printf("peak memory %.2fx the plain-Qt window of the same kind\n", ratio(zorvane, plain, &Sample::peakRssMiB));
    return 0;
}
