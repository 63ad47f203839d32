// The price of a record: the heavy case analysed with its record kept and without.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "analysis.hpp"
#include "netlists.hpp"

namespace zentrivox::bench {
namespace {

class DiscardingLog : public OutputLog {
  public:
    void appendLine(std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
};

const std::string& heavy() {
    static const std::string text = heavyNetlist();
    return text;
}

NetlistFile memoryFile(const std::string& text) {
    return NetlistFile(fmemopen(const_cast<char*>(text.data()), text.size(), "rb"));
}

// Stamps shown, as the heavy case is run; with `recorded`, every stamp's changes and every
// step's system are kept as well.
void analysis(benchmark::State& run, bool recorded) {
    auto state = std::make_unique<AnalysisState>();
    DiscardingLog log;
    AnalysisRecord record;
    const RecordRequest request{recorded ? &record : nullptr};
    for (auto _ : run) {
        resetForNewAnalysis(*state);
        runAnalysis(
            memoryFile(heavy()), *state, log, [] { return true; }, request);
        benchmark::DoNotOptimize(record.steps.data());
    }
}
BENCHMARK_CAPTURE(analysis, without_record, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(analysis, with_record, true)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zentrivox::bench

BENCHMARK_MAIN();
