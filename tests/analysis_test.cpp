// The whole log of an analysis, line by line, and how runAnalysis ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "log_capture.hpp"

namespace zentrivox::test {
namespace {

using Lines = std::vector<std::string>;

constexpr std::string_view kInvertingAmplifier =
    "Amplificador inversor\n"
    "V1 1 0 1\n"
    "R1 1 2 1000\n"
    "R2 2 3 10000\n"
    "O1 3 0 0 2\n";

const Lines kInvertingHead = {
    "Lendo netlist:",
    "Titulo: Amplificador inversor\n",
    "V1 1 0 1",
    "R1 1 2 1000",
    "R2 2 3 10000",
    "O1 3 0 0 2",
    "Amplificadores operacionais:",
    "Saída: 1 0; entrada 0 4",
    "Saída: 3 0; entrada 0 2",
    "Variáveis internas: ",
    "0 -> 0 (0)",
    "1 -> 1 (1)",
    "2 -> 2 (0)",
    "3 -> 3 (2)",
    "4 -> jV1 (0)",
    "Netlist interno final",
    "V1 1 0 1",
    "Corrente jx: 4",
    "R1 1 2 1000",
    "R2 2 3 10000",
    "O1 3 0 0 2",
    "O circuito tem 3 nós, 4 variáveis, 2 equações e 4 elementos",
};

const Lines kInvertingStamps = {
    "Sistema após a estampa de V1", "...... ...... ...... ", " -1.00 ......  -1.00 ",
    "Sistema após a estampa de R1", " -0.00 ...... ...... ", " -1.00 ......  -1.00 ",
    "Sistema após a estampa de R2", " -0.00  -0.00 ...... ", " -1.00 ......  -1.00 ",
    "Sistema após a estampa de O1", " -0.00  -0.00 ...... ", " -1.00 ......  -1.00 ",
    "Sistema resolvido:",           " -1.00 ......  +1.00 ", " -0.00  -0.00 -10.00 ",
};

const Lines kInvertingReport = {
    "Solução:",
    "Tensão 1 (1): 1",
    "Tensão 2 (0): não calculada",
    "Tensão 3 (2): -10",
    "Corrente jV1 (0): não calculada",
};

Lines concat(std::initializer_list<const Lines*> parts) {
    Lines all;
    for (const Lines* part : parts)
        all.insert(all.end(), part->begin(), part->end());
    return all;
}

TEST(WholeLog, InvertingAmplifierWithStamps) {
    const LoggedRun run = analyse(kInvertingAmplifier, true);
    EXPECT_EQ(run.outcome.status, AnalysisStatus::completed);
    EXPECT_EQ(run.lines, concat({&kInvertingHead, &kInvertingStamps, &kInvertingReport}));
}

TEST(WholeLog, InvertingAmplifierWithoutStampsDiffersOnlyByThePrintouts) {
    const LoggedRun run = analyse(kInvertingAmplifier, false);
    EXPECT_EQ(run.outcome.status, AnalysisStatus::completed);
    EXPECT_EQ(run.lines, concat({&kInvertingHead, &kInvertingReport}));
}

TEST(WholeLog, OptionIsAskedEachTime) {
    // The check mark can change while an analysis runs only in principle, but the engine must
    // read it at every printout rather than once.
    auto state = std::make_unique<AnalysisState>();
    CapturingLog log;
    int asked = 0;
    resetForNewAnalysis(*state);
    runAnalysis(fileWith(kInvertingAmplifier), *state, log, [&asked] { return ++asked % 2 == 1; });
    EXPECT_EQ(asked, 5);  // four elements and the solved system
    const Lines lines = utf8(log.lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sistema após a estampa de V1"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sistema após a estampa de R1"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sistema resolvido:"), 1);
}

TEST(WholeLog, TitleOnly) {
    const LoggedRun run = analyse("Nada aqui\n");
    EXPECT_EQ(run.outcome.status, AnalysisStatus::completed);
    EXPECT_EQ(run.lines,
              (Lines{"Lendo netlist:", "Titulo: Nada aqui\n", "Amplificadores operacionais:",
                     "Variáveis internas: ", "0 -> 0 (0)", "Netlist interno final",
                     "O circuito tem 0 nós, 0 variáveis, 0 equações e 0 elementos",
                     "Sistema resolvido:", "Solução:"}));
}

TEST(WholeLog, EmptyFileHasEmptyTitle) {
    const LoggedRun run = analyse("");
    ASSERT_GE(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[1], "Titulo: ");
}

TEST(WholeLog, SecondAnalysisStartsFreshAndAppends) {
    auto state = std::make_unique<AnalysisState>();
    CapturingLog log;
    ASSERT_EQ(analyseOn(*state, log, kInvertingAmplifier).status, AnalysisStatus::completed);
    const std::size_t first = log.lines.size();
    // Smaller, different names: nothing of the first netlist may show through.
    ASSERT_EQ(analyseOn(*state, log, "Divisor\nV9 a 0 2\nR9 a 0 4\n", false).status,
              AnalysisStatus::completed);
    const Lines all = utf8(log.lines);
    const Lines second(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
    EXPECT_EQ(second, (Lines{"Lendo netlist:", "Titulo: Divisor\n", "V9 a 0 2", "R9 a 0 4",
                             "Amplificadores operacionais:", "Saída: 1 0; entrada 0 2",
                             "Variáveis internas: ", "0 -> 0 (0)", "1 -> a (1)", "2 -> jV9 (0)",
                             "Netlist interno final", "V9 1 0 2", "Corrente jx: 2", "R9 1 0 4",
                             "O circuito tem 1 nós, 2 variáveis, 1 equações e 2 elementos",
                             "Solução:", "Tensão a (1): 2", "Corrente jV9 (0): não calculada"}));
    EXPECT_EQ(Lines(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(first)),
              concat({&kInvertingHead, &kInvertingStamps, &kInvertingReport}));
}

TEST(Outcome, FaultCarriesItsMessage) {
    const LoggedRun run = analyse("t\nV1 1 0 1\nR1 1 0 0\n");
    EXPECT_EQ(run.outcome.faultText(), "Floating point division by zero");
    // The fault stops the analysis inside R1's stamp: R1's printout never comes.
    EXPECT_EQ(run.lines.back(), " -1.00  -1.00 ");
    EXPECT_EQ(analyse("t\nV1 1 0 1\nR1 1 0 1\n").outcome.faultText(), "");
}

TEST(Outcome, EachWayAnAnalysisEnds) {
    struct Case {
        const char* netlist;
        AnalysisStatus status;
        FloatingPointFault fault;
        const char* lastLine;
    };
    const Case cases[] = {
        {"t\nV1 1 0 1\nR1 1 0 1\n", AnalysisStatus::completed, FloatingPointFault::none,
         "Corrente jV1 (0): não calculada"},
        {"t\nI1 0 1 1\n", AnalysisStatus::singularSystem, FloatingPointFault::none,
         "Sistema singular"},
        {"t\nX1 1 2\n", AnalysisStatus::fatalNetlistError, FloatingPointFault::none,
         "Elemento desconhecido: X1 1 2\n"},
        {"t\nV1 1 0 1\nR1 1 0 0\n", AnalysisStatus::floatingPointFault,
         FloatingPointFault::divisionByZero,
         "O circuito tem 1 nós, 2 variáveis, 1 equações e 2 elementos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.netlist);
        const LoggedRun run = analyse(c.netlist, false);
        EXPECT_EQ(run.outcome.status, c.status);
        EXPECT_EQ(run.outcome.fault, c.fault);
        ASSERT_FALSE(run.lines.empty());
        // Each ends the log at once: nothing after the line that tells why.
        EXPECT_EQ(run.lines.back(), c.lastLine);
    }
}

}  // namespace
}  // namespace zentrivox::test
