// The report: nodes then currents, merged columns, values not computed, %g values.
#include <gtest/gtest.h>

#include <algorithm>

#include "log_capture.hpp"

namespace zentrivox::test {
namespace {

using Lines = std::vector<std::string>;

Lines report(const char* netlist) {
    return between(analyse(netlist, false).lines, "Solução:");
}

TEST(Report, ValuesAsPercentG) {
    struct Case {
        const char* netlist;
        const char* line;
    };
    const Case cases[] = {
        {"t\nI1 0 1 0.5\nR1 1 0 1\n", "Tensão 1 (1): 0.5"},
        {"t\nI1 0 1 1e-7\nR1 1 0 1\n", "Tensão 1 (1): 1e-07"},
        {"t\nI1 0 1 1\nR1 1 0 12345678\n", "Tensão 1 (1): 1.23457e+07"},
        // The right-hand side 0 divided by the pivot -1.
        {"t\nV1 1 0 0\nR1 1 0 1\n", "Tensão 1 (1): -0"},
        {"t\nI1 0 1 nan\nR1 1 0 1\n", "Tensão 1 (1): +NAN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.netlist);
        const Lines lines = report(c.netlist);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.line);
    }
}

TEST(Report, NodesThenCurrentsWithTheirColumns) {
    EXPECT_EQ(report("t\nV1 1 0 1\nR1 2 0 1000\nR2 3 2 9000\nO1 3 0 1 2\n"),
              (Lines{"Solução:", "Tensão 1 (1): 1", "Tensão 2 (1): 1", "Tensão 3 (2): 10",
                     "Corrente jV1 (0): não calculada"}));
    EXPECT_EQ(report("t\nV1 1 0 1\nR1 1 2 1000\nH1 3 0 2 0 2000\nR2 3 0 1000\n"),
              (Lines{"Solução:", "Tensão 1 (1): 1", "Tensão 2 (0): não calculada",
                     "Tensão 3 (2): 2", "Corrente jV1 (0): não calculada",
                     "Corrente jxH1 (3): 0.001", "Corrente jyH1 (0): não calculada"}));
    EXPECT_EQ(report("t\nI1 0 a 2\nR1 a b 1\nR2 b 0 1\n"),
              (Lines{"Solução:", "Tensão a (1): 4", "Tensão b (2): 2"}));
}

TEST(Report, CurrentDirections) {
    // I from node 1 to node 2 through the source; F's controlling current from c to d; G from
    // a to b. Each drives 1 A into node "out" of a 1-ohm load: +1 V.
    const char* const netlists[] = {
        "t\nI1 0 out 1\nR1 out 0 1\n",
        "t\nV1 1 0 1\nG1 0 out 1 0 1\nR1 out 0 1\n",
        "t\nI1 0 c 1\nF1 0 out c 0 1\nR1 out 0 1\n",
        "t\nI1 0 c 1\nH1 out 0 c 0 1\nR1 out 0 1\n",
        "t\nV1 1 0 1\nE1 out 0 1 0 1\nR1 out 0 1\n",
    };
    for (const char* netlist : netlists) {
        SCOPED_TRACE(netlist);
        const Lines lines = report(netlist);
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) {
                                   return l.starts_with("Tensão out (") && l.ends_with("): 1");
                               }),
                  lines.end());
    }
}

}  // namespace
}  // namespace zentrivox::test
