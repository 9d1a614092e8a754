#include "files/GameFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Header, signature, the first value, then blocks of twelve values until the size is
// reached: what a file appended to by hand over many games looks like.
QByteArray gameFileOfSize(qsizetype targetSize)
{
    QByteArray data("\"Zorvane Game File\"\r\n\"Copyright 2001 Zorvane Team\"\r\n17\r\n");
    data.reserve(targetSize + 128);
    for (unsigned seed = 1; data.size() < targetSize; ++seed) {
        for (int line = 0; line < files::kValueCount - 1; ++line) {
            seed = seed * 1103515245u + 12345u;
            data.append(QByteArray::number((seed >> 16) % 32768));
            data.append("\r\n");
        }
    }
    return data;
}

// The least any reader of this format must do: find every line end.
qsizetype countLines(const char* data, qsizetype size)
{
    qsizetype lines = 0;
    const char* pos = data;
    const char* const end = data + size;
    while (pos < end) {
        ++lines;
        const auto* cr = static_cast<const char*>(std::memchr(pos, '\r', static_cast<std::size_t>(end - pos)));
        if (!cr)
            break;
        pos = cr + 1;
        if (pos < end && *pos == '\n')
            ++pos;
    }
    return lines;
}

void scanFile(benchmark::State& state, const QString& fileName, qsizetype size)
{
    for (auto _ : state) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the file");
            return;
        }
        const QByteArray data = file.readAll();
        benchmark::DoNotOptimize(countLines(data.constData(), data.size()));
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void loadFile(benchmark::State& state, const QString& fileName, qsizetype size)
{
    for (auto _ : state) {
        files::ReadResult result = files::readGameFile(fileName, false);
        if (result.outcome != files::ReadOutcome::Values) {
            state.SkipWithError("the file did not load");
            return;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void scanBytes(benchmark::State& state, const QByteArray& data)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(countLines(data.constData(), data.size()));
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    // Kept alive for the whole run: the benchmarks refer to them.
    std::vector<QByteArray> contents;
    for (const int megabytes : {1, 5, 10, 20}) {
        contents.push_back(gameFileOfSize(qsizetype(megabytes) * 1024 * 1024));
        const QByteArray& data = contents.back();
        const QString fileName = dir.filePath(QStringLiteral("game-%1MB.zvn").arg(megabytes));
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
            return 1;
        }
        file.close();

        const std::string size = std::to_string(megabytes) + "MB";
        benchmark::RegisterBenchmark(("file/" + size + "/line scan").c_str(), scanFile, fileName, data.size())
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("file/" + size + "/readGameFile").c_str(), loadFile, fileName, data.size())
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("memory/" + size + "/line scan").c_str(), scanBytes, data)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("memory/" + size + "/parseGameFile").c_str(), parseBytes, data)
            ->Unit(benchmark::kMillisecond);
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
