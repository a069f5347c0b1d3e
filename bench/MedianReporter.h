// A console reporter that keeps the median real time of every benchmark run with repetitions,
// by name ("BM_X" or "BM_X/args"), for the figures a bench prints at its end.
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
            if (r.aggregate_name == "median")
                medians[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
                    r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // The median of a benchmark in its time unit, or -1 when it did not run.
    double Median(const std::string& name) const
    {
        auto it = medians.find(name);
        return it == medians.end() ? -1.0 : it->second;
    }
    std::map<std::string, double> medians;
};
