// Stamps through the maps, ground absorbing its share, and the printout's cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "log_capture.hpp"
#include "system_assembly.hpp"

namespace zentrivox::test {
namespace {

using Lines = std::vector<std::string>;

std::unique_ptr<AnalysisState> systemOf(int equations) {
    auto state = std::make_unique<AnalysisState>();
    resetForNewAnalysis(*state);
    state->equationCount = equations;
    return state;
}

Lines printed(const AnalysisState& state) {
    CapturingLog log;
    printSystem(state, log);
    return log.lines;
}

TEST(Stamps, TransconductanceAndCurrentSourceEntries) {
    auto state = systemOf(2);
    auto& m = state->systemMatrix;
    stampTransconductance(*state, 2, 1, 2, 2, 0);  // 2 (v2 - 0) from node 1 to node 2
    EXPECT_EQ(m[1][2], 2);
    EXPECT_EQ(m[2][0], 2);
    EXPECT_EQ(m[1][0], -2);
    EXPECT_EQ(m[2][2], -2);
    stampCurrentSource(*state, 0.5, 1, 2);
    EXPECT_EQ(m[1][3], -0.5);
    EXPECT_EQ(m[2][3], 0.5);
    stampConductance(*state, 4, 1, 2);
    EXPECT_EQ(m[1][1], 4);
    EXPECT_EQ(m[2][2], 2);
    EXPECT_EQ(m[1][2], -2);
    EXPECT_EQ(m[2][1], -4);
    EXPECT_EQ(printed(*state), (Lines{" +4.00  -2.00  -0.50 ", " -4.00  +2.00  +0.50 "}));
}

TEST(Stamps, GoThroughTheMaps) {
    auto state = systemOf(1);
    state->rowMap[2] = 1;  // variable 2 lives in row 1 and column 1
    state->columnMap[2] = 1;
    state->rowMap[1] = 0;
    state->columnMap[1] = 0;
    stampConductance(*state, 1, 1, 2);
    EXPECT_EQ(state->systemMatrix[1][1], 1);
    EXPECT_EQ(state->systemMatrix[0][0], 1);
    EXPECT_EQ(state->systemMatrix[0][1], -1);
    EXPECT_EQ(state->systemMatrix[1][0], -1);
}

// The printout after `element` equals the one before it (the element changed nothing shown).
void expectUnchangedBy(const LoggedRun& run, const std::string& previous,
                       const std::string& element) {
    const Lines before = between(run.lines, "Sistema após a estampa de " + previous,
                                 "Sistema após a estampa de " + element);
    Lines after = between(run.lines, "Sistema após a estampa de " + element);
    ASSERT_GT(before.size(), 1u);
    ASSERT_GE(after.size(), before.size());
    after.resize(before.size());
    EXPECT_EQ(Lines(before.begin() + 1, before.end()), Lines(after.begin() + 1, after.end()));
}

TEST(Assembly, ResistorBetweenRowsJoinedWithGroundChangesNothingShown) {
    // Each node tied to ground by a voltage source.
    expectUnchangedBy(analyse("t\nV1 1 0 1\nV2 2 0 2\nR1 1 2 7\n"), "V2", "R1");
}

TEST(Assembly, ResistorBetweenColumnsJoinedWithGroundChangesNothingShown) {
    // Nodes 2 and 3 are op-amp inputs tied to ground.
    expectUnchangedBy(
        analyse("t\nI1 0 1 1\nR1 1 0 2\nR4 4 0 1\nO1 1 4 2 0\nO2 4 0 3 0\nR2 2 3 7\n"), "O2", "R2");
}

TEST(Assembly, OpAmpStampsNothingButIsShown) {
    expectUnchangedBy(analyse("t\nV1 1 0 1\nR1 1 2 1\nR2 2 3 2\nO1 3 0 0 2\n"), "R2", "O1");
}

TEST(Assembly, StampsAccumulate) {
    const LoggedRun run = analyse("t\nI1 0 1 1\nR1 1 0 2\nR2 1 0 2\nG1 1 0 1 0 0.25\n");
    EXPECT_EQ(
        between(run.lines, "Sistema após a estampa de I1", "Solução:"),
        (Lines{"Sistema após a estampa de I1", "......  +1.00 ", "Sistema após a estampa de R1",
               " +0.50  +1.00 ", "Sistema após a estampa de R2", " +1.00  +1.00 ",
               "Sistema após a estampa de G1", " +1.25  +1.00 ",
               "Sistema resolvido:", " +1.25  +0.80 "}));
}

TEST(Printout, CellsAreSignedFixedWithDotsForZero) {
    struct Case {
        double value;
        const char* cell;
    };
    const Case cases[] = {
        {0.0, "...... "},
        {-0.0, "...... "},
        {-0.001, " -0.00 "},
        {0.004, " +0.00 "},
        {1, " +1.00 "},
        {-10, "-10.00 "},
        {99.99, "+99.99 "},
        {-123.456, "-123.46 "},
        {12345678, "+12345678.00 "},
        {2.675, " +2.67 "},
        {0.125, " +0.12 "},
        {1e-320, " +0.00 "},
        {std::numeric_limits<double>::infinity(), "  +INF "},
        {-std::numeric_limits<double>::quiet_NaN(), "  -NAN "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto state = systemOf(1);
        state->systemMatrix[1][1] = c.value;
        state->systemMatrix[1][2] = 1;
        EXPECT_EQ(printed(*state), Lines{std::string(c.cell) + " +1.00 "});
        if (c.value != 0 && std::isfinite(c.value)) {
            char expected[400];
            std::snprintf(expected, sizeof expected, "%+6.2f ", c.value);
            EXPECT_STREQ(c.cell, expected);
        }
    }
}

TEST(Printout, WideRowsAreWhole) {
    // 100 equations of DBL_MAX: each cell has 309 integer digits, a row over 31,000 characters.
    auto state = systemOf(100);
    for (int j = 1; j <= 101; ++j)
        state->systemMatrix[1][j] = -std::numeric_limits<double>::max();
    const Lines rows = printed(*state);
    ASSERT_EQ(rows.size(), 100u);
    char cell[400];
    std::snprintf(cell, sizeof cell, "%+6.2f ", -std::numeric_limits<double>::max());
    std::string expected;
    for (int j = 1; j <= 101; ++j)
        expected += cell;
    EXPECT_EQ(rows[0], expected);
    std::string zeros;
    for (int j = 1; j <= 101; ++j)
        zeros += "...... ";
    EXPECT_EQ(rows[1], zeros);
    EXPECT_EQ(printed(*systemOf(0)), Lines{});
}

TEST(Assembly, FaultsStopAtTheStampThatRaisedThem) {
    struct Case {
        const char* netlist;
        FloatingPointFault fault;
        const char* lastShown;  // the element whose printout is the last one
        const char* faulting;   // the element whose stamp faulted: its printout never comes
    };
    const Case cases[] = {
        {"t\nI1 0 1 1\nR1 1 0 0\nR2 1 0 1\n", FloatingPointFault::divisionByZero, "I1", "R1"},
        {"t\nI1 0 1 1\nR1 1 0 1e-320\n", FloatingPointFault::overflow, "I1", "R1"},
        {"t\nG1 1 0 1 0 1e308\nG2 1 0 1 0 1e308\n", FloatingPointFault::overflow, "G1", "G2"},
        {"t\nG1 1 0 1 0 1e999\nG2 1 0 1 0 -1e999\n", FloatingPointFault::invalidOperation, "G1",
         "G2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.netlist);
        const LoggedRun run = analyse(c.netlist);
        EXPECT_EQ(run.outcome.status, AnalysisStatus::floatingPointFault);
        EXPECT_EQ(run.outcome.fault, c.fault);
        ASSERT_GE(run.lines.size(), 2u);
        EXPECT_EQ(run.lines[run.lines.size() - 2],
                  std::string("Sistema após a estampa de ") + c.lastShown);
        EXPECT_EQ(between(run.lines, std::string("Sistema após a estampa de ") + c.faulting),
                  Lines{});
    }
}

}  // namespace
}  // namespace zentrivox::test
