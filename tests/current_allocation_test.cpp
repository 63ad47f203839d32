// Current variables and contraction: the maps, the listing, invalid circuits and the variable
// limit.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "current_allocation.hpp"
#include "log_capture.hpp"

namespace zentrivox::test {
namespace {

using Lines = std::vector<std::string>;

// The run must have logged at least count lines, or the range would start before the first one.
Lines lastLines(const LoggedRun& run, std::size_t count) {
    return Lines(run.lines.end() - static_cast<std::ptrdiff_t>(count), run.lines.end());
}

// The map before any contraction, in which each variable still has its own equation or column.
VariableMap identity() {
    VariableMap map{};
    std::iota(map.begin(), map.end(), 0);
    return map;
}

// Joining 4 with 2 gives entry 4 the value 2 and lowers each value above 4 by one, so entry 5 goes
// to 4 and entry 100 to 99. The second merge works on that result: entry 3 becomes 0 and entry 5
// drops again, to 3. Merging two entries that already hold the same value fails and logs the
// message.
TEST(MergeIndices, JoinsAndRenumbersEveryEntry) {
    CapturingLog log;
    VariableMap map = identity();
    ASSERT_TRUE(mergeIndices(map, 4, 2, log));
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[2], 2);
    EXPECT_EQ(map[4], 2);
    EXPECT_EQ(map[3], 3);
    EXPECT_EQ(map[5], 4);
    EXPECT_EQ(map[100], 99);  // always the whole map, however few variables are in use
    // With ground: the entry leaves the system.
    ASSERT_TRUE(mergeIndices(map, 0, 3, log));
    EXPECT_EQ(map[3], 0);
    EXPECT_EQ(map[4], 2);
    EXPECT_EQ(map[5], 3);
    EXPECT_TRUE(log.lines.empty());
    // Already joined, either way round.
    EXPECT_FALSE(mergeIndices(map, 2, 4, log));
    EXPECT_FALSE(mergeIndices(map, 3, 0, log));
    EXPECT_EQ(utf8(log.lines), (Lines{"Circuito inválido", "Circuito inválido"}));
}

// One node and one source current make 2 variables, and one contraction leaves 1 equation. The
// current's column is joined to ground, hence the 0 in its listing and no computed value. The
// remaining row reads -v1 = -5, which resolves to 5.
TEST(Allocation, VoltageSourceContractsToOneEquation) {
    const LoggedRun run = analyse("t\nV1 1 0 5\nR1 1 0 1000\n");
    EXPECT_EQ(between(run.lines, "Amplificadores operacionais:", "Sistema após a estampa de V1"),
              (Lines{"Amplificadores operacionais:", "Saída: 1 0; entrada 0 2",
                     "Variáveis internas: ", "0 -> 0 (0)", "1 -> 1 (1)", "2 -> jV1 (0)",
                     "Netlist interno final", "V1 1 0 5", "Corrente jx: 2", "R1 1 0 1000",
                     "O circuito tem 1 nós, 2 variáveis, 1 equações e 2 elementos"}));
    // The resistor's row is node 1's, joined to ground's: the system does not change.
    EXPECT_EQ(
        between(run.lines, "Sistema após a estampa de V1", "Solução:"),
        (Lines{"Sistema após a estampa de V1", " -1.00  -5.00 ", "Sistema após a estampa de R1",
               " -1.00  -5.00 ", "Sistema resolvido:", " -1.00  +5.00 "}));
    EXPECT_EQ(run.lines.back(), "Corrente jV1 (0): não calculada");
    EXPECT_EQ(run.lines[run.lines.size() - 2], "Tensão 1 (1): 5");
}

TEST(Allocation, EachKindGetsItsCurrentsAndContractions) {
    // Variables 9 to 13 follow the 8 nodes: one each for V1, E1 and F1, two for H1, none for O1.
    // The six contractions, two of them from H1, bring 13 variables down to 7 equations. jxH1 maps
    // to 6 because five columns below 10 have gone: 2, 6, 8 and 9, and none for 3, 4, 5 or 7, with
    // 10 itself sixth among those kept.
    const LoggedRun run = analyse(
        "t\nV1 1 0 1\nR1 1 2 1\nH1 3 0 2 0 5\nR2 3 0 1\nE1 4 0 3 0 2\nR3 4 0 1\n"
        "F1 5 0 4 6 2\nR4 6 0 1\nR5 5 0 1\nO1 7 0 0 8\nR6 8 7 1\nR7 8 5 1\nG1 0 7 1 0 1\n",
        false);
    EXPECT_EQ(
        between(run.lines, "Amplificadores operacionais:", "Variáveis internas: "),
        (Lines{"Amplificadores operacionais:", "Saída: 1 0; entrada 0 9",
               "Saída: 3 0; entrada 0 11", "Saída: 10 0; entrada 2 0", "Saída: 4 0; entrada 0 12",
               "Saída: 13 0; entrada 4 6", "Saída: 7 0; entrada 0 8"}));
    EXPECT_EQ(between(run.lines, "9 -> jV1 (0)", "Netlist interno final"),
              (Lines{"9 -> jV1 (0)", "10 -> jxH1 (6)", "11 -> jyH1 (0)", "12 -> jE1 (0)",
                     "13 -> jF1 (7)"}));
    EXPECT_EQ(between(run.lines, "Netlist interno final", "R6 8 7 1"),
              (Lines{"Netlist interno final", "V1 1 0 1", "Corrente jx: 9", "R1 1 2 1",
                     "H1 3 0 2 0 5", "Correntes jx e jy: 10, 11", "R2 3 0 1", "E1 4 0 3 0 2",
                     "Corrente jx: 12", "R3 4 0 1", "F1 5 0 4 6 2", "Corrente jx: 13", "R4 6 0 1",
                     "R5 5 0 1", "O1 7 0 0 8"}));  // no current line for the op-amp
    // Only the count line itself is expected, so this run lists no system between the counts and
    // the solution.
    EXPECT_EQ(between(run.lines, "O circuito tem 8 nós, 13 variáveis, 7 equações e 13 elementos",
                      "Solução:")
                  .size(),
              1u);
}

// The op-amp input joins node 1's column to ground, so that voltage has no unknown to solve for.
// The 1 A entering node 1 leaves through the 1 ohm resistor, which puts node 2 at -1.
TEST(Allocation, OpAmpInputToGroundLeavesTheNodeUncomputed) {
    // A current into a virtual ground, through the feedback resistor to the output.
    const LoggedRun run = analyse("t\nI1 0 1 1\nR1 1 2 1\nO1 2 0 0 1\n", false);
    EXPECT_EQ(lastLines(run, 3),
              (Lines{"Solução:", "Tensão 1 (0): não calculada", "Tensão 2 (1): -1"}));
}

struct InvalidCase {
    const char* what;
    const char* netlist;
    const char* contraction;  // the failing contraction's line, right before the message
};

// Currents are numbered after the nodes, which explains the indexes expected here. In the loop
// case the 2 nodes are followed by currents 3, 4 and 5; V1 and E1 have already joined 1 and 2 to
// ground, so V2 fails on the output pair 2 0. In the last case the first contraction of H1
// succeeds and the second fails, because O1 has already joined the input pair 2 0.
TEST(Allocation, InvalidCircuitsEndWithTheFailingContraction) {
    const InvalidCase cases[] = {
        {"a source between a node and itself", "t\nV1 1 1 1\n", "Saída: 1 1; entrada 0 2"},
        {"two voltage sources in parallel", "t\nV1 1 0 1\nV2 1 0 2\n", "Saída: 1 0; entrada 0 3"},
        {"sources in a loop", "t\nV1 1 0 1\nE1 2 1 1 0 1\nV2 2 0 1\n", "Saída: 2 0; entrada 0 5"},
        {"an op-amp output across a source", "t\nV1 1 0 1\nO1 1 0 2 0\nR1 2 0 1\n",
         "Saída: 1 0; entrada 2 0"},
        {"two op-amps with the same input pair", "t\nO1 1 0 2 3\nO2 4 0 3 2\nR1 2 0 1\n",
         "Saída: 4 0; entrada 3 2"},
        {"an op-amp input between a node and itself", "t\nO1 1 0 2 2\n", "Saída: 1 0; entrada 2 2"},
        {"a controlling short between a node and itself", "t\nF1 1 0 2 2 1\n",
         "Saída: 3 0; entrada 2 2"},
        {"the second contraction of an H", "t\nO1 3 0 2 0\nH1 1 0 2 0 1\n",
         "Saída: 4 0; entrada 2 0"},
    };
    for (const InvalidCase& c : cases) {
        SCOPED_TRACE(c.what);
        const LoggedRun run = analyse(c.netlist);
        EXPECT_EQ(run.outcome.status, AnalysisStatus::fatalNetlistError);
        EXPECT_EQ(lastLines(run, 2), (Lines{c.contraction, "Circuito inválido"}));
    }
}

// Builds a netlist with exactly count nodes and no current variables, so a test can approach the
// limit by choosing count.
std::string nodesToGround(int count) {
    std::string text = "t\n";
    for (int i = 1; i <= count; ++i)
        text += "R" + std::to_string(i) + " " + std::to_string(i) + " 0 1\n";
    return text;
}

TEST(Allocation, VariableLimit) {
    const std::string limit = "As variáveis extra excederam o número de variáveis permitido (100)";
    {
        // 99 nodes and one source current make exactly 100 variables, which is still accepted.
        const LoggedRun run = analyse(nodesToGround(99) + "V1 1 0 1\n", false);
        EXPECT_EQ(run.outcome.status, AnalysisStatus::completed);
        EXPECT_EQ(run.lines.back(), "Corrente jV1 (0): não calculada");
    }
    struct Case {
        int nodes;
        const char* sources;
        Lines tail;
    };
    // Each tail shows how far the pass got. 100 + 1 and 99 + 2 exceed the limit before any
    // contraction is listed. With 98 nodes, V1 takes variable 99 and is contracted, then the two
    // currents of H1 would reach 101. In the last case V1 takes variable 100 and fails on its own
    // node pair before V2 can ask for number 101.
    const Case cases[] = {
        {100, "V1 1 0 1\n", {"Amplificadores operacionais:", limit}},
        {99, "H1 1 0 2 0 1\n", {"Amplificadores operacionais:", limit}},
        {98, "V1 1 0 1\nH1 2 0 3 0 1\n", {"Saída: 1 0; entrada 0 99", limit}},
        // A single pass: the invalid circuit met first is what the user hears of.
        {99, "V1 1 1 1\nV2 2 0 1\n", {"Saída: 1 1; entrada 0 100", "Circuito inválido"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sources);
        const LoggedRun run = analyse(nodesToGround(c.nodes) + c.sources, false);
        EXPECT_EQ(run.outcome.status, AnalysisStatus::fatalNetlistError);
        EXPECT_EQ(lastLines(run, 2), c.tail);
    }
}

}  // namespace
}  // namespace zentrivox::test
