#pragma once

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Google Benchmark's console table, and the time each benchmark measured: its one run's, or the
// median of its repetitions. A benchmark that reported an error has no time; its error is kept.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    // Coloured on a terminal only, so that a log or a test's pattern reads the plain figures.
    TimesReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The name as registered, without what Google Benchmark adds (such as /real_time).
            const std::string name = run.run_name.function_name;
            if (run.error_occurred) {
                errors_[name] = run.error_message;
                continue;
            }
            if (run.run_type == Run::RT_Iteration ? run.repetitions <= 1 : run.aggregate_name == "median")
                times_[name] = run.GetAdjustedRealTime();
        }
    }

    std::optional<double> time(const std::string& name) const
    {
        const auto found = times_.find(name);
        if (found == times_.end() || errors_.count(name))
            return std::nullopt;
        return found->second;
    }
    const std::map<std::string, double>& times() const { return times_; }

    // Every benchmark that failed, and every one of `needed` that has no time, as one text;
    // empty when all of them measured.
    std::string failures(const std::vector<std::string>& needed) const
    {
        std::string text;
        for (const auto& [name, error] : errors_)
            text += "\n  " + name + ": " + error;
        for (const std::string& name : needed) {
            if (!errors_.count(name) && !times_.count(name))
                text += "\n  " + name + ": not measured";
        }
        return text;
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, std::string> errors_;
};
