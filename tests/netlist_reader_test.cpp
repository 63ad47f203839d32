// The netlist format: pieces of 79 characters, kinds by first letter, tokens of 10, values by %lg.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <ostream>
#include <string>

#include "log_capture.hpp"

namespace zentrivox::test {
namespace {

using Lines = std::vector<std::string>;

// The reading phase's lines: from "Lendo netlist:" to the allocation phase (or the log's end).
Lines readingLines(const LoggedRun& run) {
    return between(run.lines, "Lendo netlist:", "Amplificadores operacionais:");
}

std::string padded(std::string text, std::size_t length) {
    text.resize(length, ' ');
    return text;
}

struct ReaderCase {
    const char* what;
    std::string netlist;
    Lines reading;  // "Lendo netlist:" and the title line come first in every case
    AnalysisStatus status;
};

void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.what;
}

class Reader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(Reader, EchoesAndEnds) {
    const ReaderCase& c = GetParam();
    const LoggedRun run = analyse(c.netlist, false);
    EXPECT_EQ(readingLines(run), c.reading);
    EXPECT_EQ(run.outcome.status, c.status);
}

const std::string k79 = padded("R1 1 0 10", 79);  // exactly one piece, its end-of-line left over

INSTANTIATE_TEST_SUITE_P(
    Netlists, Reader,
    ::testing::Values(
        ReaderCase{"the first line is only the title, whatever it holds",
                   "R1 1 0 10\nR2 1 0 5\n",
                   {"Lendo netlist:", "Titulo: R1 1 0 10\n", "R2 1 0 5"},
                   AnalysisStatus::completed},
        ReaderCase{"lower-case kind letters are upper-cased",
                   "t\nr1 1 0 10\nv1 1 0 1\n",
                   {"Lendo netlist:", "Titulo: t\n", "R1 1 0 10", "V1 1 0 1"},
                   AnalysisStatus::completed},
        ReaderCase{"every kind echoes its fields",
                   "t\nV1 1 0 1\nI1 0 2 0.5\nR1 2 0 2\nG1 3 0 1 0 0.5\nR2 3 0 1\n"
                   "E1 4 0 1 0 2\nF1 5 0 4 6 3\nR3 6 0 1\nR4 5 0 1\nH1 7 0 2 10 4\n"
                   "R7 10 0 1\nR5 7 0 1\nO1 8 0 1 9\nR6 9 8 1\n* fim\n",
                   {"Lendo netlist:", "Titulo: t\n", "V1 1 0 1", "I1 0 2 0.5", "R1 2 0 2",
                    "G1 3 0 1 0 0.5", "R2 3 0 1", "E1 4 0 1 0 2", "F1 5 0 4 6 3", "R3 6 0 1",
                    "R4 5 0 1", "H1 7 0 2 10 4", "R7 10 0 1", "R5 7 0 1", "O1 8 0 1 9", "R6 9 8 1",
                    "Comentário: * fim\n"},
                   AnalysisStatus::completed},
        ReaderCase{
            "values are echoed with %g",
            "t\nV1 1 0 1e6\nV2 2 0 1k\nR1 1 0 1000\nR2 2 0 -2.5E-3\nR3 3 0 1e999\n"
            "R4 3 0 .5\nV4 4 0 1e-999\nR5 4 0 12345678\n",
            {"Lendo netlist:", "Titulo: t\n", "V1 1 0 1e+06", "V2 2 0 1", "R1 1 0 1000",
             "R2 2 0 -0.0025", "R3 3 0 +INF", "R4 3 0 0.5", "V4 4 0 0", "R5 4 0 1.23457e+07"},
            AnalysisStatus::completed},
        ReaderCase{"a name is cut after 10 characters, the rest is the next field",
                   "t\nR123456789AB 1 0 10\n",
                   {"Lendo netlist:", "Titulo: t\n", "R123456789 AB 1 0"},
                   AnalysisStatus::floatingPointFault},
        ReaderCase{"a line over 79 characters goes on as a line of its own",
                   "t\n" + padded("R1 1 0 10", 79) + "R2 1 0 5\nV1 1 0 1\n",
                   {"Lendo netlist:", "Titulo: t\n", "R1 1 0 10", "R2 1 0 5", "V1 1 0 1"},
                   AnalysisStatus::completed},
        ReaderCase{"78 characters and the end-of-line are one piece",
                   "t\n" + padded("V1 1 0 10", 78) + "\nR1 1 0 5\n",
                   {"Lendo netlist:", "Titulo: t\n", "V1 1 0 10", "R1 1 0 5"},
                   AnalysisStatus::completed},
        ReaderCase{"79 characters and the end-of-line leave a bare end-of-line",
                   "t\n" + k79 + "\n",
                   {"Lendo netlist:", "Titulo: t\n", "R1 1 0 10", "Elemento desconhecido: \n"},
                   AnalysisStatus::fatalNetlistError},
        ReaderCase{"a title of 79 characters does the same",
                   k79 + "\nV1 1 0 1\n",
                   {"Lendo netlist:", "Titulo: " + k79, "Elemento desconhecido: \n"},
                   AnalysisStatus::fatalNetlistError},
        ReaderCase{"a last line of 79 characters with no end-of-line is whole",
                   "t\nV1 1 0 1\n" + padded("R1 1 0 10", 79),
                   {"Lendo netlist:", "Titulo: t\n", "V1 1 0 1", "R1 1 0 10"},
                   AnalysisStatus::completed},
        ReaderCase{"a long comment goes on as whatever its continuation starts with",
                   "t\n" + padded("* comentario", 79) + "xyz\n",
                   {"Lendo netlist:", "Titulo: t\n", "Comentário: " + padded("* comentario", 79),
                    "Elemento desconhecido: Xyz\n"},
                   AnalysisStatus::fatalNetlistError},
        ReaderCase{"an unknown kind shows its line upper-cased at the start",
                   "t\nx1 1 2\n",
                   {"Lendo netlist:", "Titulo: t\n", "Elemento desconhecido: X1 1 2\n"},
                   AnalysisStatus::fatalNetlistError},
        ReaderCase{"a blank line is of no known kind",
                   "t\nV1 1 0 1\n\nR1 1 0 1\n",
                   {"Lendo netlist:", "Titulo: t\n", "V1 1 0 1", "Elemento desconhecido: \n"},
                   AnalysisStatus::fatalNetlistError},
        ReaderCase{"nor is a line that starts with white space",
                   "t\n R1 1 0 1\n",
                   {"Lendo netlist:", "Titulo: t\n", "Elemento desconhecido:  R1 1 0 1\n"},
                   AnalysisStatus::fatalNetlistError},
        ReaderCase{"CR LF is one end-of-line",
                   "t\r\nV1 1 0 1\r\n* c\r\nR1 1 0 5\r\n",
                   {"Lendo netlist:", "Titulo: t\n", "V1 1 0 1", "Comentário: * c\n", "R1 1 0 5"},
                   AnalysisStatus::completed},
        ReaderCase{"a lone CR is no end-of-line (it still separates fields)",
                   "t\nV1 1 0 1\rR1 1 0 5\n* a\rb\n",
                   {"Lendo netlist:", "Titulo: t\n", "V1 1 0 1", "Comentário: * a\rb\n"},
                   AnalysisStatus::completed},
        ReaderCase{"a CR LF split by the 79-character cut still ends the line",
                   "t\n" + padded("V1 1 0 10", 78) + "\r\nR1 1 0 5\n",
                   {"Lendo netlist:", "Titulo: t\n", "V1 1 0 10", "R1 1 0 5"},
                   AnalysisStatus::completed},
        ReaderCase{"Windows-1252 names are ordinary bytes",
                   "Circuito \xE0 m\xE3o\nV1 n\xF3 0 1\nR1 n\xF3 0 1\n",
                   {"Lendo netlist:", "Titulo: Circuito à mão\n", "V1 nó 0 1", "R1 nó 0 1"},
                   AnalysisStatus::completed}));

TEST(Reader, LinesThatLackAFieldEndTheProgram) {
    // A missing field would otherwise be taken from the previous line: V2 would be a second
    // source across nodes 1 and 0.
    const char* const lines[] = {"R2 1 0", "R2 1 0 k1", "R2 1", "R2\n", "G2 1 0 1", "E2 1 0 1 0",
                                 "F2 1 0 1 0 x", "H2 1 0 1", "O2 1 0 2", "I2 1", "V2 1 0 -",
                                 // Numbers begun and never completed are no value.
                                 "R2 1 0 0x", "V2 1 0 infinit", "I2 0 1 0xg", "G2 1 0 1 0 nax"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        std::string text = line;
        if (!text.ends_with('\n')) text += '\n';
        const LoggedRun run = analyse("t\nV1 1 0 1\n" + text, false);
        EXPECT_EQ(run.outcome.status, AnalysisStatus::fatalNetlistError);
        EXPECT_EQ(run.lines.back(), "Elemento incompleto: " + text);
        EXPECT_EQ(run.lines[run.lines.size() - 2], "V1 1 0 1");
    }
}

TEST(Reader, NodesAreNumberedInOrderOfAppearanceAndComparedExactly) {
    const LoggedRun run = analyse(
        "t\nR1 A a 1\nR2 00 gnd 2\nR3 a A 3\nV1 A 0 1\nV2 a 0 1\n"
        "V3 00 0 1\nV4 gnd 0 1\n",
        false);
    EXPECT_EQ(between(run.lines, "0 -> 0 (0)", "5 -> jV1 (0)"),
              (Lines{"0 -> 0 (0)", "1 -> A (1)", "2 -> a (2)", "3 -> 00 (3)", "4 -> gnd (4)"}));
}

TEST(Reader, ElementLimit) {
    // Comments do not count towards the 500.
    std::string netlist = "t\nV1 1 0 1\n* comentario\n";
    for (int i = 2; i <= 500; ++i)
        netlist += "R" + std::to_string(i) + " 1 0 1000\n";
    {
        const LoggedRun run = analyse(netlist, false);
        EXPECT_EQ(run.outcome.status, AnalysisStatus::completed);
        EXPECT_EQ(run.lines.back(), "Corrente jV1 (0): não calculada");
    }
    const char* const extra[] = {"* um comentario a mais\n", "\n", "x\n", "R501 1 0 1\n"};
    for (const char* line : extra) {
        SCOPED_TRACE(line);
        const LoggedRun run = analyse(netlist + line + "mais coisas que nunca sao lidas\n", false);
        EXPECT_EQ(run.outcome.status, AnalysisStatus::elementLimit);
        EXPECT_EQ(run.lines.back(), "O programa só aceita até 500 elementos");
        EXPECT_EQ(run.lines[run.lines.size() - 2], "R500 1 0 1000");
    }
}

TEST(Reader, NodeLimit) {
    // 100 distinct nodes, each to ground through a resistor, and one more.
    std::string netlist = "t\n";
    for (int i = 1; i <= 100; ++i)
        netlist += "R" + std::to_string(i) + " n" + std::to_string(i) + " 0 1\n";
    {
        const LoggedRun run = analyse(netlist, false);
        EXPECT_EQ(run.outcome.status, AnalysisStatus::completed);
        EXPECT_EQ(run.lines.back(), "Tensão n100 (100): 0");
    }
    const LoggedRun run = analyse(netlist + "R101 n100 n101 1\n", false);
    EXPECT_EQ(run.outcome.status, AnalysisStatus::fatalNetlistError);
    const Lines tail(run.lines.end() - 2, run.lines.end());
    EXPECT_EQ(tail, (Lines{"R101 n100 n101 1", "O programa só aceita ate 100 nós"}));
}

TEST(Reader, NulEndsTheTextOfALine) {
    static constexpr char kNetlist[] = "t\nV1 1 0 1\nR1 1 0 5\0 lixo\n* a\0b\n";
    const LoggedRun run = analyse(std::string(kNetlist, sizeof kNetlist - 1), false);
    EXPECT_EQ(readingLines(run),
              (Lines{"Lendo netlist:", "Titulo: t\n", "V1 1 0 1", "R1 1 0 5", "Comentário: * a"}));
    EXPECT_EQ(run.outcome.status, AnalysisStatus::completed);
}

// A read that fails ends the reading at once: what was read before it is echoed, the piece it
// cut short is not, and nothing after it is analysed, whatever the bytes already read would
// have made of it.
TEST(Reader, ReadErrorEndsTheAnalysisWithoutAReport) {
    struct Case {
        const char* what;
        std::string before;  // the bytes read before the failing read
        Lines reading;
    } const cases[] = {
        {"at the first read", "", {"Lendo netlist:"}},
        {"inside the title", "Circuito sem fim", {"Lendo netlist:"}},
        {"inside an element", "t\nV1 1 0 1\nR1 1 0", {"Lendo netlist:", "Titulo: t\n", "V1 1 0 1"}},
        {"after a carriage return", "t\nV1 1 0 1\r", {"Lendo netlist:", "Titulo: t\n"}},
        {"where the end of the file would be",
         "t\nV1 1 0 1\nR1 1 0 1\n",
         {"Lendo netlist:", "Titulo: t\n", "V1 1 0 1", "R1 1 0 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = std::make_unique<AnalysisState>();
        CapturingLog log;
        resetForNewAnalysis(*state);
        const AnalysisOutcome outcome =
            runAnalysis(fileFailingAfter(c.before, EIO), *state, log, [] { return false; });
        EXPECT_EQ(outcome.status, AnalysisStatus::readError);
        EXPECT_EQ(outcome.readError, EIO);
        EXPECT_EQ(utf8(log.lines), c.reading);
    }
}

}  // namespace
}  // namespace zentrivox::test
