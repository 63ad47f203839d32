// Gauss-Jordan with partial pivoting: pivot choice, threshold, the working state it leaves.
#include <gtest/gtest.h>

#include <memory>

#include "linear_solver.hpp"
#include "log_capture.hpp"

namespace zentrivox::test {
namespace {

using Matrix = std::vector<std::vector<double>>;  // rows of coefficients and right-hand side

struct Solved {
    AnalysisStatus status;
    std::unique_ptr<AnalysisState> state;
    std::vector<std::string> log;
};

Solved solve(const Matrix& rows) {
    auto state = std::make_unique<AnalysisState>();
    state->equationCount = static_cast<int>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j)
            state->systemMatrix[i + 1][j + 1] = rows[i][j];
    CapturingLog log;
    const AnalysisStatus status = solveSystem(*state, log);
    return {status, std::move(state), utf8(log.lines)};
}

double unknown(const Solved& s, int column) {
    return s.state->systemMatrix[column][s.state->equationCount + 1];
}

TEST(Solver, NoEquations) {
    const Solved s = solve({});
    EXPECT_EQ(s.status, AnalysisStatus::completed);
    EXPECT_TRUE(s.log.empty());
}

TEST(Solver, SolvesAndLeavesPivotColumnsAsTheyWere) {
    const Solved s = solve({{2, 1, -1, 8}, {-3, -1, 2, -11}, {-2, 1, 2, -3}});
    ASSERT_EQ(s.status, AnalysisStatus::completed);
    EXPECT_NEAR(unknown(s, 1), 2, 1e-12);
    EXPECT_NEAR(unknown(s, 2), 3, 1e-12);
    EXPECT_NEAR(unknown(s, 3), -1, 1e-12);
    // The first pivot is -3 (row 2 brought up); the diagonal keeps each pivot.
    EXPECT_EQ(s.state->systemMatrix[1][1], -3);
    EXPECT_TRUE(s.log.empty());
}

TEST(Solver, TiesGoToTheUppermostRowWhateverTheSign) {
    // Column 1 holds 0, 2, -2: row 2 is the pivot and changes places with row 1.
    const Solved swapped = solve({{0, 1, 0, 1}, {2, 0, 0, 2}, {-2, 0, 1, 0}});
    ASSERT_EQ(swapped.status, AnalysisStatus::completed);
    EXPECT_EQ(swapped.state->systemMatrix[1][1], 2);
    EXPECT_EQ(swapped.state->systemMatrix[2][1], 0);  // the old row 1, now second
    EXPECT_EQ(swapped.state->systemMatrix[3][1], -2);
    EXPECT_EQ(unknown(swapped, 1), 1);
    EXPECT_EQ(unknown(swapped, 2), 1);
    EXPECT_EQ(unknown(swapped, 3), 2);
    // 2 and -2 with the uppermost row the pivot row itself: no exchange.
    const Solved kept = solve({{2, 1, 3}, {-2, 1, 1}});
    EXPECT_EQ(kept.state->systemMatrix[1][1], 2);
    EXPECT_EQ(kept.state->systemMatrix[2][1], -2);
    EXPECT_EQ(unknown(kept, 1), 0.5);
    EXPECT_EQ(unknown(kept, 2), 2);
}

TEST(Solver, SingularityThreshold) {
    struct Case {
        double pivot;
        AnalysisStatus status;
    };
    const Case cases[] = {
        {1e-10, AnalysisStatus::singularSystem},
        {-1e-10, AnalysisStatus::singularSystem},
        {0, AnalysisStatus::singularSystem},
        {std::numeric_limits<double>::quiet_NaN(), AnalysisStatus::singularSystem},
        {1e-9, AnalysisStatus::completed},
        {-1e-9, AnalysisStatus::completed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pivot);
        const Solved s = solve({{1, 0, 1}, {0, c.pivot, 1}});
        EXPECT_EQ(s.status, c.status);
        if (c.status == AnalysisStatus::singularSystem) {
            EXPECT_EQ(s.log, std::vector<std::string>{"Sistema singular"});
        } else {
            EXPECT_TRUE(s.log.empty());
            EXPECT_DOUBLE_EQ(unknown(s, 2), 1 / c.pivot);
        }
    }
}

TEST(Solver, FaultsInTheElimination) {
    // 1e305 / 1e-5 overflows; a NaN read from a netlist passes quietly.
    EXPECT_EQ(solve({{1e-5, 1e305}}).status, AnalysisStatus::floatingPointFault);
    EXPECT_EQ(solve({{1e-5, 1e305}}).state->arithmetic.first(), FloatingPointFault::overflow);
    const Solved quiet = solve({{1, std::numeric_limits<double>::quiet_NaN()}});
    EXPECT_EQ(quiet.status, AnalysisStatus::completed);
    // An infinite right-hand side eliminated from two rows: inf - inf.
    const double inf = std::numeric_limits<double>::infinity();
    const Solved invalid = solve({{1, 1, inf}, {1, 2, inf}});
    EXPECT_EQ(invalid.status, AnalysisStatus::floatingPointFault);
    EXPECT_EQ(invalid.state->arithmetic.first(), FloatingPointFault::invalidOperation);
}

TEST(Solver, SolvedSystemAsPrinted) {
    // The voltage source beside a resistor: one equation, -1 and the right-hand side -5.
    const LoggedRun run = analyse("t\nV1 1 0 5\nR1 1 0 1000\n");
    EXPECT_EQ(between(run.lines, "Sistema resolvido:", "Solução:"),
              (std::vector<std::string>{"Sistema resolvido:", " -1.00  +5.00 "}));
}

}  // namespace
}  // namespace zentrivox::test
