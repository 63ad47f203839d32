// The printout that keeps unchanged rows against one formatted afresh, on random systems and at
// every element of the heavy stamps case.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "log_capture.hpp"
#include "netlists.hpp"
#include "system_assembly.hpp"
#include "system_printout.hpp"

namespace zentrivox::test {
namespace {

std::string fresh(const AnalysisState& state) {
    SystemPrintout printout;
    return std::string(printout.printAll(state));
}

// Values whose cells have every width: zeros ("......"), one digit up to seven, then the long
// cells of huge magnitudes, and values that cancel an entry back to zero.
double randomValue(std::mt19937_64& random) {
    static const double kValues[] = {1,     -1,     0.005, -0.004999, 9.995,  -10,
                                     99.99, 1234.5, -1e5,  123456.7,  1e7,    -3.5e12,
                                     1e300, 0.25,   -0.25, 5e-3,      999999, 0};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kValues) - 1);
    return kValues[pick(random)];
}

TEST(SystemPrintout, KeptRowsMatchAFreshPrintoutOnRandomSystems) {
    for (const std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        std::mt19937_64 random(seed);
        auto state = std::make_unique<AnalysisState>();
        resetForNewAnalysis(*state);
        const int n = std::uniform_int_distribution<int>(1, kMaxVariables)(random);
        state->equationCount = n;
        state->rowsChanged.fill(true);
        std::uniform_int_distribution<int> node(0, n);
        std::uniform_int_distribution<int> kind(0, 2);
        SystemPrintout kept;
        for (int step = 0; step < 300; ++step) {
            const double value = randomValue(random);
            const int a = node(random), b = node(random), c = node(random), d = node(random);
            switch (kind(random)) {
                case 0:
                    stampConductance(*state, value, a, b);
                    break;
                case 1:
                    stampTransconductance(*state, value, a, b, c, d);
                    break;
                default:
                    stampCurrentSource(*state, value, a, b);
                    break;
            }
            // Some stamps go unprinted, as when the printout is switched off for a while: their
            // rows must still be formatted at the next printout.
            if (step % 7 == 3) continue;
            const std::string expected = fresh(*state);
            ASSERT_EQ(kept.printChanged(*state, state->rowsChanged), expected)
                << "seed " << seed << ", " << n << " equations, step " << step;
            for (int i = 0; i <= n; ++i)
                ASSERT_FALSE(state->rowsChanged[i]) << "row " << i << " still flagged";
        }
    }
}

TEST(SystemPrintout, AnotherStateOrSizeIsFormattedWhole) {
    auto first = std::make_unique<AnalysisState>();
    auto second = std::make_unique<AnalysisState>();
    for (auto* state : {first.get(), second.get()}) {
        resetForNewAnalysis(*state);
        state->equationCount = 3;
    }
    stampConductance(*first, 2, 1, 2);
    stampConductance(*second, 5, 2, 3);
    SystemPrintout kept;
    first->rowsChanged.fill(true);
    EXPECT_EQ(kept.printChanged(*first, first->rowsChanged), fresh(*first));
    // No row of the second state is flagged, yet none of the first's rows may show for it.
    second->rowsChanged.fill(false);
    EXPECT_EQ(kept.printChanged(*second, second->rowsChanged), fresh(*second));
    // The same state grown by one equation: every row gains a cell.
    second->equationCount = 4;
    second->rowsChanged.fill(false);
    EXPECT_EQ(kept.printChanged(*second, second->rowsChanged), fresh(*second));
}

// Checks every block of printed rows against the state's system formatted afresh, at the moment
// the block is logged: after each element's stamp, then after solving.
class FreshComparingLog : public OutputLog {
  public:
    explicit FreshComparingLog(const AnalysisState& state) : state_(state) {}
    void appendLine(std::string_view) override {}
    void appendAsciiLines(std::string_view lines) override {
        ++blocks;
        if (lines != fresh(state_)) ++mismatches;
    }
    int blocks = 0;
    int mismatches = 0;

  private:
    const AnalysisState& state_;
};

TEST(SystemPrintout, EveryPrintoutOfTheHeavyCaseMatchesAFreshOne) {
    auto state = std::make_unique<AnalysisState>();
    FreshComparingLog log(*state);
    resetForNewAnalysis(*state);
    const AnalysisOutcome outcome =
        runAnalysis(fileWith(bench::heavyNetlist()), *state, log, [] { return true; });
    ASSERT_EQ(outcome.status, AnalysisStatus::completed);
    EXPECT_EQ(log.blocks, state->elementCount + 1);  // each element, then the solved system
    EXPECT_EQ(log.mismatches, 0);
}

}  // namespace
}  // namespace zentrivox::test
