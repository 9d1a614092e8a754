#include "files/GameFile.h"
#include "support/SparseFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchTimes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Header, signature, the first value, then blocks of twelve values until the size is
// reached: what a file appended to by hand over many games looks like.
QByteArray blocksOfSize(qsizetype targetSize, bool withHead)
{
    QByteArray data(withHead ? "\"Zorvane Game File\"\r\n\"Copyright 2001 Zorvane Team\"\r\n17\r\n" : "");
    data.reserve(targetSize + 128);
    for (unsigned seed = 1; data.size() < targetSize;) {
        for (int line = 0; line < files::kValueCount - 1; ++line) {
            seed = seed * 1103515245u + 12345u;
            data.append(QByteArray::number((seed >> 16) % 32768));
            data.append("\r\n");
        }
    }
    return data;
}

// Written in pieces of whole blocks, so that the benchmark never holds a large file at once.
bool writeGameFile(const QString& fileName, qsizetype size)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray head = blocksOfSize(1, true);
    const QByteArray blocks = blocksOfSize(4 * 1024 * 1024, false);
    if (file.write(head) != head.size())
        return false;
    while (file.size() < size) {
        if (file.write(blocks) != blocks.size())
            return false;
    }
    return true;
}

// The yardsticks: what `wc -l` does, reading into one buffer and finding every line end,
// with memchr (its way for long lines) or a plain count of the bytes (its way for short
// ones, which the compiler vectorises). Any reader must at least read the file and find its
// line ends.
std::size_t memchrLines(const char* pos, const char* end)
{
    std::size_t lines = 0;
    while ((pos = static_cast<const char*>(std::memchr(pos, '\n', static_cast<std::size_t>(end - pos))))) {
        ++lines;
        ++pos;
    }
    return lines;
}

std::size_t countedLines(const char* pos, const char* end) { return std::size_t(std::count(pos, end, '\n')); }

template <std::size_t (*count)(const char*, const char*)>
void lineCount(benchmark::State& state, const QString& fileName)
{
    std::vector<char> buffer(128 * 1024);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("cannot open the file");
            return;
        }
        std::size_t lines = 0;
        for (ssize_t read; (read = ::read(fd, buffer.data(), buffer.size())) > 0; bytes += read)
            lines += count(buffer.data(), buffer.data() + read);
        ::close(fd);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(bytes);
}

// The real `wc -l`, started as a process of its own, for a yardstick that is no scan of ours.
void wcProcess(benchmark::State& state, const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char program[] = "wc";
    char option[] = "-l";
    std::vector<char> argument(path.constData(), path.constData() + path.size() + 1);
    char* argv[] = {program, option, argument.data(), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, program, &actions, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("wc -l did not run");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    state.SetBytesProcessed(state.iterations() * QFile(fileName).size());
}

// The most memory the process has held since the reset, in KiB; Linux keeps that peak and
// lets a process reset it to what it holds now.
long peakGrowthKiB(bool reset)
{
    static long base = 0;
    const auto status = [](const char* key) {
        long value = -1;
        if (FILE* file = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, file)) {
                if (std::strncmp(line, key, std::strlen(key)) == 0)
                    value = std::strtol(line + std::strlen(key), nullptr, 10);
            }
            std::fclose(file);
        }
        return value;
    };
    if (reset) {
        if (FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", clear);
            std::fclose(clear);
        }
        base = status("VmRSS:");
        return 0;
    }
    return status("VmHWM:") - base;
}

void loadFile(benchmark::State& state, const QString& fileName)
{
    const qint64 size = QFile(fileName).size();
    peakGrowthKiB(true);
    for (auto _ : state) {
        files::ReadResult result = files::readGameFile(fileName, false);
        if (result.outcome != files::ReadOutcome::Values) {
            state.SkipWithError("the file did not load");
            return;
        }
        benchmark::DoNotOptimize(result);
    }
    state.counters["peak growth KiB"] = double(peakGrowthKiB(false));
    state.SetBytesProcessed(state.iterations() * size);
}

// Whatever a file holds, reading it may cost no more than this.
constexpr long kLongLineGoalKiB = 4 * 1024;
// The peak growth of each long-line reading that ran, for the verdict after the table; none
// when the reading or its measurement failed.
std::map<std::string, std::optional<long>> longLinePeaks;

void readLongLines(benchmark::State& state, const std::string& name, const QString& fileName,
                   files::ReadOutcome expected)
{
    const qint64 size = QFile(fileName).size();
    longLinePeaks[name] = std::nullopt;
    peakGrowthKiB(true);
    for (auto _ : state) {
        files::ReadResult result = files::readGameFile(fileName, false);
        if (result.outcome != expected) {
            state.SkipWithError("the file did not read as it should");
            return;
        }
        benchmark::DoNotOptimize(result);
    }
    const long peak = peakGrowthKiB(false);
    if (peak < 0) {
        state.SkipWithError("this system does not tell the peak memory of a process");
        return;
    }
    longLinePeaks[name] = peak;
    state.counters["peak growth KiB"] = double(peak);
    state.SetBytesProcessed(state.iterations() * size);
}

void countInMemory(benchmark::State& state, const QByteArray& data)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(countedLines(data.constData(), data.constData() + data.size()));
    state.SetBytesProcessed(state.iterations() * data.size());
}

void parseBytes(benchmark::State& state, const QByteArray& data)
{
    for (auto _ : state) {
        files::ReadResult result = files::parseGameFile(data, true);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

}  // namespace

int main(int argc, char** argv)
{
    // --smoke reads one small file only, to check that the benchmark runs to its end.
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    std::vector<std::string> sizes;
    const std::vector<int> megabyteSizes = smoke ? std::vector<int>{2} : std::vector<int>{20, 200};
    for (const int megabytes : megabyteSizes) {
        const QString fileName = dir.filePath(QStringLiteral("game-%1MB.zvn").arg(megabytes));
        if (!writeGameFile(fileName, qsizetype(megabytes) * 1024 * 1024)) {
            return benchFailed("gamefile_bench", "cannot write " + fileName.toStdString());
        }
        const std::string size = std::to_string(megabytes) + "MB";
        sizes.push_back("file/" + size);
        benchmark::RegisterBenchmark(("file/" + size + "/line count, memchr").c_str(), lineCount<memchrLines>, fileName)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("file/" + size + "/line count, count").c_str(), lineCount<countedLines>, fileName)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("file/" + size + "/wc -l").c_str(), wcProcess, fileName)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("file/" + size + "/readGameFile").c_str(), loadFile, fileName)
            ->Unit(benchmark::kMillisecond);
    }
    // Lines of hundreds of megabytes: each read must cost no more than a few megabytes.
    constexpr qint64 k900MB = qint64(900) * 1024 * 1024;
    const QByteArray head("\"Zorvane Game File\"\r\n\"Copyright 2001 Zorvane Team\"\r\n");
    const QByteArray zeros12("0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    const struct {
        const char* name;
        testing::TextsAndHoles parts;
        files::ReadOutcome outcome;
    } longLines[] = {
        {"900MB on line 3", {{head + "1", k900MB}, {"\r\n" + zeros12, 0}}, files::ReadOutcome::Failure},
        {"900MB in a block", {{head + "1\r\n2\r\n3", k900MB}, {"\r\n" + zeros12, 0}}, files::ReadOutcome::Failure},
        {"NULs to just under 1GiB", {{QByteArray(), files::kMaxGameFileBytes - 1}}, files::ReadOutcome::Failure},
        {"900MB on line 2", {{"h\r\n", k900MB}, {"\r\n1\r\n", 0}}, files::ReadOutcome::NotAGameFile},
        {"900MB on line 1", {{"h", k900MB}, {"\r\n" + head.mid(21) + "1\r\n" + zeros12, 0}}, files::ReadOutcome::Values},
    };
    for (const auto& longLine : longLines) {
        const QString fileName = dir.filePath(QStringLiteral("long-%1.zvn").arg(&longLine - longLines));
        if (!testing::writeWithHoles(fileName, longLine.parts)) {
            std::fprintf(stderr, "cannot write %s as a sparse file\n", qPrintable(fileName));
            return 1;
        }
        const std::string name = std::string("long line/") + longLine.name + "/readGameFile";
        benchmark::RegisterBenchmark(name.c_str(), readLongLines, name, fileName, longLine.outcome)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    // Kept alive for the whole run: the benchmarks refer to it.
    const int inMemoryMegabytes = smoke ? 2 : 20;
    const QByteArray inMemory = blocksOfSize(inMemoryMegabytes * 1024 * 1024, true);
    const std::string inMemoryName = "memory/" + std::to_string(inMemoryMegabytes) + "MB";
    sizes.push_back(inMemoryName);
    benchmark::RegisterBenchmark((inMemoryName + "/line count, count").c_str(), countInMemory, inMemory)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((inMemoryName + "/parseGameFile").c_str(), parseBytes, inMemory)
        ->Unit(benchmark::kMillisecond);

    // Google Benchmark's table, then each reader against its yardstick of the same run.
    TimesReporter reporter;
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::string failures = reporter.failures({});
    if (ran == 0 || !failures.empty())
        return benchFailed("gamefile_bench", "a measurement did not happen:" + (ran == 0 ? std::string(" none ran") : failures));

    for (const std::string& size : sizes) {
        const bool inFile = size.rfind("file/", 0) == 0;
        const std::optional<double> found = reporter.time(size + (inFile ? "/readGameFile" : "/parseGameFile"));
        if (!found)
            continue;
        for (const char* yardstick : {"/line count, memchr", "/line count, count", "/wc -l"}) {
            const std::optional<double> base = reporter.time(size + yardstick);
            if (base && *base > 0)
                std::printf("%s: the reader takes %.2fx %s\n", size.c_str(), *found / *base, yardstick + 1);
        }
    }
    // Those filtered out never ran and are not in the list.
    int verdict = 0;
    for (const auto& [name, peak] : longLinePeaks) {
        if (!peak) {
            std::printf("%s: not measured\n", name.c_str());
            verdict = 1;
        } else if (*peak > kLongLineGoalKiB) {
            std::printf("%s: peak growth %ld KiB, more than the goal of %ld KiB\n", name.c_str(), *peak,
                        kLongLineGoalKiB);
            verdict = 1;
        }
    }
    if (verdict == 0 && !longLinePeaks.empty())
        std::printf("long lines: every reading within %ld KiB of peak growth\n", kLongLineGoalKiB);
    return verdict;
}
