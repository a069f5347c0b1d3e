// A console reporter that keeps the median real time and counters of every benchmark run with
// repetitions, by name ("BM_X" or "BM_X/args"), for the figures a bench prints at its end.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.aggregate_name == "median") {
                const std::string name =
                    r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
                medians[name] = r.GetAdjustedRealTime();
                for (const auto& [counter, value] : r.counters) counters[name][counter] = value.value;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // The median of a benchmark in its time unit, or -1 when it did not run.
    double Median(const std::string& name) const
    {
        auto it = medians.find(name);
        return it == medians.end() ? -1.0 : it->second;
    }
    // The median of one of a benchmark's counters, or -1 when it has none such.
    double MedianCounter(const std::string& name, const std::string& counter) const
    {
        auto it = counters.find(name);
        if (it == counters.end()) return -1.0;
        auto c = it->second.find(counter);
        return c == it->second.end() ? -1.0 : c->second;
    }
    std::map<std::string, double> medians;
    std::map<std::string, std::map<std::string, double>> counters;
};
