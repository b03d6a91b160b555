// A reporter that sees every run for the program's goal lines and leaves the printing to the
// library's own display reporter, so that --benchmark_color and --benchmark_format are obeyed.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

class CollectingDisplayReporter : public benchmark::BenchmarkReporter {
public:
    CollectingDisplayReporter() : display_(benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        collect(runs);
        display_->ReportRuns(runs);
    }
    void Finalize() override { display_->Finalize(); }

protected:
    // Called with every batch of runs before it is printed.
    virtual void collect(const std::vector<Run>& runs) = 0;

private:
    std::unique_ptr<benchmark::BenchmarkReporter> display_;
};
