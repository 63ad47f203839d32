// zentrivox-cli against hostile netlists: the lines that matter, the exit status, and the next
// analysis of the same run intact.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kAmplifier = std::string(ZENTRIVOX_EXAMPLES) + "/amplificador-inversor.net";

struct CliRun {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out, err;
    long maxResidentKb = 0;
    unsigned long long bytesFed = 0;  // of standard input, before the program stopped reading
};

// Gives the next piece of standard input; false when there is no more.
using Feeder = std::function<bool(std::string&)>;

// Words of ZENTRIVOX_CLI_WRAPPER (e.g. a valgrind command line) go before the program.
std::vector<std::string> wrapper() {
    std::vector<std::string> words;
    if (const char* text = std::getenv("ZENTRIVOX_CLI_WRAPPER")) {
        std::istringstream in(text);
        for (std::string word; in >> word;)
            words.push_back(word);
    }
    return words;
}

bool wrapped() {
    return !wrapper().empty();
}

// Runs zentrivox-cli with `arguments`, feeding standard input through a pipe (so a big input
// never touches the disk) while collecting standard output and standard error.
CliRun runCli(const std::vector<std::string>& arguments, const Feeder& feed = {}) {
    std::vector<std::string> command = wrapper();
    command.push_back(ZENTRIVOX_CLI);
    command.insert(command.end(), arguments.begin(), arguments.end());

    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    const pid_t child = fork();
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        std::vector<char*> argv;
        for (std::string& word : command)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    fcntl(in[1], F_SETFL, O_NONBLOCK);

    CliRun run;
    std::string pending;
    std::size_t sent = 0;
    int stdinFd = in[1];
    auto closeStdin = [&] {
        if (stdinFd >= 0) close(stdinFd);
        stdinFd = -1;
    };
    if (!feed) closeStdin();
    bool outOpen = true, errOpen = true;
    char buffer[1 << 16];
    while (outOpen || errOpen) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {stdinFd, POLLOUT, 0}};
        fds[0].fd = outOpen ? out[0] : -1;
        fds[1].fd = errOpen ? err[0] : -1;
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll");
        }
        for (int k = 0; k < 2; ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t got = read(fds[k].fd, buffer, sizeof buffer);
            if (got > 0) {
                (k == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(got));
            } else {
                (k == 0 ? outOpen : errOpen) = false;
            }
        }
        if (stdinFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            if (sent == pending.size()) {
                pending.clear();
                sent = 0;
                if (!feed(pending)) {
                    closeStdin();
                    continue;
                }
            }
            const ssize_t put = write(stdinFd, pending.data() + sent, pending.size() - sent);
            if (put > 0) {
                sent += static_cast<std::size_t>(put);
                run.bytesFed += static_cast<unsigned long long>(put);
            } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
                closeStdin();  // the program stopped reading and has gone
            }
        }
    }
    closeStdin();
    close(out[0]);
    close(err[0]);
    int raw = 0;
    rusage usage{};
    while (wait4(child, &raw, 0, &usage) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.maxResidentKb = usage.ru_maxrss;
    return run;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The inverting amplifier's whole log without stamps, as a run of its own prints it.
const std::vector<std::string>& amplifierLog() {
    static const std::vector<std::string> lines = linesOf(runCli({"--no-stamps", kAmplifier}).out);
    return lines;
}

// Where `expected` occurs in order within `lines` (other lines may come between); the first
// missing line otherwise.
::testing::AssertionResult inOrder(const std::vector<std::string>& lines,
                                   const std::vector<std::string>& expected) {
    std::size_t at = 0;
    for (const std::string& line : lines)
        if (at < expected.size() && line == expected[at]) ++at;
    if (at == expected.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing, in order: \"" << expected[at] << "\"";
}

class HostileFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // A parameterised test's name holds a slash: one folder per test all the same.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir_ = fs::temp_directory_path() /
               ("zentrivox-hostile-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir_ / "unreadable.net", fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }
    std::string file(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_ / name).string();
    }
    fs::path dir_;
};

// ---------------------------------------------------------------------------------------------
// Netlists whose outcome is fixed by the reader's and the engine's rules. Each runs as the first
// of two files, the second the inverting amplifier: after a fatal error nothing more may be
// written; after any other end the amplifier's log must follow whole and unchanged.

struct Case {
    const char* name;
    std::string netlist;
    int status;                      // of the run of both files
    std::vector<std::string> lines;  // UTF-8, in this order, among the netlist's own log
    std::string lastLine;            // of the netlist's own log
    std::string err;                 // standard error
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

std::string repeat(const std::string& text, int count) {
    std::string out;
    for (int k = 0; k < count; ++k)
        out += text;
    return out;
}

std::string bytesFrom(int first, int last) {
    std::string out;
    for (int b = first; b <= last; ++b)
        out.push_back(static_cast<char>(b));
    return out;
}

// 499 resistors of 499 ohms from node 1 to ground: one ohm in all.
std::string fiveHundredElements() {
    std::string text = "quinhentos elementos\nI1 0 1 1\n";
    for (int k = 2; k <= 500; ++k)
        text += "R" + std::to_string(k) + " 1 0 499\n";
    return text;
}

// A current source into node 1 and a chain of one-ohm resistors through `nodes` nodes to ground.
std::string chain(int nodes, bool toGround = true) {
    std::string text = "cadeia\nI1 0 1 1\n";
    for (int k = 1; k < nodes; ++k)
        text += "R" + std::to_string(k) + " " + std::to_string(k) + " " + std::to_string(k + 1) +
                " 1\n";
    if (toGround) text += "R" + std::to_string(nodes) + " " + std::to_string(nodes) + " 0 1\n";
    return text;
}

// The same chain driven by a source given as `source` (a V or an H element line) at node 1.
std::string chainWith(int nodes, const std::string& source) {
    std::string text = chain(nodes);
    text.replace(text.find("I1 0 1 1\n"), 9, source);
    return text;
}

const std::string kSourceAndLoad = "V1 1 0 5\nR1 1 0 10\n";
const std::string kSourceResult = "Tensão 1 (1): 5";
const std::string kDivision = "zentrivox-cli: Floating point division by zero.\n";
const std::string kOverflow = "zentrivox-cli: Floating point overflow.\n";
const std::string kInvalid = "zentrivox-cli: Invalid floating point operation.\n";

std::vector<Case> cases() {
    const std::string limit = "O programa só aceita até 500 elementos";
    return {
        // Bytes 0 to 255: the title piece stops at the first end-of-line (byte 10) and shows
        // nothing past its leading NUL; the next piece (79 bytes from 11) is of no known kind.
        {"binary_file",
         bytesFrom(0, 255),
         1,
         {"Titulo: "},
         "Elemento desconhecido: " + bytesFrom(11, 89),
         ""},
        // A NUL ends the line's text: here before the value, so the line lacks a field.
        {"nul_cuts_a_field",
         std::string("t\nR1 1\0 0 10\n", 13) + kSourceAndLoad,
         1,
         {},
         "Elemento incompleto: R1 1",
         ""},
        // Here after the value: whatever follows the NUL is never seen.
        {"nul_after_the_fields",
         std::string("t\nR1 1 0 10\0R2 2 0 1\n", 21) + "V1 1 0 5\n",
         0,
         {"R1 1 0 10", "V1 1 0 5", "O circuito tem 1 nós, 2 variáveis, 1 equações e 2 elementos",
          kSourceResult},
         "Corrente jV1 (0): não calculada",
         ""},
        {"empty_file",
         "",
         0,
         {"Titulo: ", "O circuito tem 0 nós, 0 variáveis, 0 equações e 0 elementos"},
         "Solução:",
         ""},
        {"comments_only",
         "so comentarios\n* um\n*dois\n",
         0,
         {"Titulo: so comentarios", "Comentário: * um", "Comentário: *dois",
          "O circuito tem 0 nós, 0 variáveis, 0 equações e 0 elementos"},
         "Solução:",
         ""},
        // A comment of 100,000 characters comes in 1,266 pieces that are all comments.
        {"comment_of_100000_characters",
         "t\n" + std::string(100000, '*') + "\n" + kSourceAndLoad,
         0,
         {"Comentário: " + std::string(79, '*'), "Comentário: " + std::string(65, '*'), "V1 1 0 5",
          kSourceResult},
         "Corrente jV1 (0): não calculada",
         ""},
        // An element line padded to 100,000 characters: its second piece starts with a blank.
        {"element_line_of_100000_characters",
         "t\nR1 1 0 10" + std::string(100000 - 9, ' ') + "\n" + kSourceAndLoad,
         1,
         {"R1 1 0 10"},
         "Elemento desconhecido: " + std::string(79, ' '),
         ""},
        {"title_of_100000_characters",
         std::string(100000, 'T') + "\n" + kSourceAndLoad,
         1,
         {"Titulo: " + std::string(79, 'T')},
         "Elemento desconhecido: " + std::string(79, 'T'),
         ""},
        {"no_end_of_line_at_the_end",
         "t\nV1 1 0 5\nR1 1 0 10",
         0,
         {"R1 1 0 10", kSourceResult},
         "Corrente jV1 (0): não calculada",
         ""},
        {"title_alone_without_end_of_line",
         "so o titulo",
         0,
         {"Titulo: so o titulo"},
         "Solução:",
         ""},
        {"crlf_line_ends",
         "t\r\nV1 1 0 5\r\nR1 1 0 10\r\n",
         0,
         {"Titulo: t", "V1 1 0 5", "R1 1 0 10", kSourceResult},
         "Corrente jV1 (0): não calculada",
         ""},
        // A lone CR is an ordinary character: R2 is the rest of R1's line, not an element.
        {"mixed_line_ends",
         "t\nV1 1 0 5\r\nR1 1 0 10\rR2 1 0 20\n",
         0,
         {"V1 1 0 5", "R1 1 0 10", "O circuito tem 1 nós, 2 variáveis, 1 equações e 2 elementos",
          kSourceResult},
         "Corrente jV1 (0): não calculada",
         ""},
        {"windows_1252_names",
         "Circuito \x80 \x81\nV\xE9 n\xF3 0 5\nR\xE7 n\xF3 0 10\n",
         0,
         {"Titulo: Circuito € \xC2\x81", "Vé nó 0 5", "Rç nó 0 10", "1 -> nó (1)", "2 -> jVé (0)",
          "Tensão nó (1): 5"},
         "Corrente jVé (0): não calculada",
         ""},
        // Only a to z are raised to upper case, so é starts no known kind.
        {"windows_1252_kind_letter",
         "t\n\xE9"
         "1 1 0 5\n",
         1,
         {},
         "Elemento desconhecido: é1 1 0 5",
         ""},
        {"value_1e999_reads_as_infinity",
         "t\nV1 1 0 1e999\nR1 1 0 1\n",
         3,
         {"V1 1 0 +INF", "Tensão 1 (1): +INF"},
         "Corrente jV1 (0): não calculada",
         "zentrivox-cli: hostile.net: valor não finito em 1\n"},
        {"value_minus_1e999",
         "t\nI1 1 0 -1e999\nR1 1 0 2\n",
         3,
         {"I1 1 0 -INF", "Tensão 1 (1): +INF"},
         "Tensão 1 (1): +INF",
         "zentrivox-cli: hostile.net: valor não finito em 1\n"},
        // 1e-999 reads as 0; the right-hand side 0 divided by the pivot -1 is -0.
        {"value_1e_minus_999_reads_as_zero",
         "t\nV1 1 0 1e-999\nR1 1 0 1\n",
         0,
         {"V1 1 0 0", "Tensão 1 (1): -0"},
         "Corrente jV1 (0): não calculada",
         ""},
        {"resistor_of_1e_minus_999_divides_by_zero",
         "t\nI1 0 1 1\nR1 1 0 1e-999\n",
         3,
         {"R1 1 0 0", "O circuito tem 1 nós, 1 variáveis, 1 equações e 2 elementos"},
         "O circuito tem 1 nós, 1 variáveis, 1 equações e 2 elementos",
         kDivision},
        {"resistor_of_minus_0_divides_by_zero",
         "t\nI1 0 1 1\nR1 1 0 -0\n",
         3,
         {"R1 1 0 -0"},
         "O circuito tem 1 nós, 1 variáveis, 1 equações e 2 elementos",
         kDivision},
        {"source_of_minus_0",
         "t\nV1 1 0 -0\nR1 1 0 1\n",
         0,
         {"V1 1 0 -0", "Tensão 1 (1): -0"},
         "Corrente jV1 (0): não calculada",
         ""},
        // A NaN from the file propagates quietly, and comparing it never faults.
        {"source_of_nan_propagates",
         "t\nV1 1 0 nan\nR1 1 0 1\n",
         3,
         {"V1 1 0 +NAN", "Tensão 1 (1): +NAN"},
         "Corrente jV1 (0): não calculada",
         "zentrivox-cli: hostile.net: valor não finito em 1\n"},
        {"resistor_of_nan_is_no_pivot",
         "t\nI1 0 1 1\nR1 1 0 nan\n",
         3,
         {"R1 1 0 +NAN"},
         "Sistema singular",
         ""},
        {"denormal_source",
         "t\nV1 1 0 4.9e-324\nR1 1 0 1\n",
         0,
         {"V1 1 0 4.94066e-324", "Tensão 1 (1): 4.94066e-324"},
         "Corrente jV1 (0): não calculada",
         ""},
        // 1 / 1e-320 is beyond the largest double: an infinite result of finite operands.
        {"resistor_of_1e_minus_320_overflows",
         "t\nI1 0 1 1\nR1 1 0 1e-320\n",
         3,
         {"R1 1 0 9.99989e-321"},
         "O circuito tem 1 nós, 1 variáveis, 1 equações e 2 elementos",
         kOverflow},
        {"current_source_of_infinite_value",
         "t\nI1 0 1 inf\nR1 1 0 1\n",
         3,
         {"I1 0 1 +INF", "Tensão 1 (1): +INF"},
         "Tensão 1 (1): +INF",
         "zentrivox-cli: hostile.net: valor não finito em 1\n"},
        // inf + (-inf) in node 1's right-hand side has no NaN operand: an invalid operation.
        {"opposite_infinite_sources",
         "t\nI1 0 1 inf\nI2 0 1 -inf\nR1 1 0 1\n",
         3,
         {"I1 0 1 +INF", "I2 0 1 -INF"},
         "O circuito tem 1 nós, 1 variáveis, 1 equações e 3 elementos",
         kInvalid},
        {"exactly_500_elements",
         fiveHundredElements(),
         0,
         {"R500 1 0 499", "O circuito tem 1 nós, 1 variáveis, 1 equações e 500 elementos",
          "Tensão 1 (1): 1"},
         "Tensão 1 (1): 1",
         ""},
        {"501_elements", fiveHundredElements() + "R501 1 0 1\n", 3, {"R500 1 0 499"}, limit, ""},
        // With 500 elements held even a comment is one line too many.
        {"comment_after_500_elements",
         fiveHundredElements() + "* fim\n",
         3,
         {"R500 1 0 499"},
         limit,
         ""},
        {"exactly_100_nodes",
         chain(100),
         0,
         {"R100 100 0 1", "O circuito tem 100 nós, 100 variáveis, 100 equações e 101 elementos",
          "Tensão 1 (1): 100"},
         "Tensão 100 (100): 1",
         ""},
        // The 101st node is refused after its line was echoed.
        {"101_nodes",
         chain(101, false),
         1,
         {"R100 100 101 1"},
         "O programa só aceita ate 100 nós",
         ""},
        // 99 nodes and a voltage source: exactly 100 variables.
        {"exactly_100_variables",
         chainWith(99, "V1 1 0 1\n"),
         0,
         {"O circuito tem 99 nós, 100 variáveis, 99 equações e 100 elementos",
          "Tensão 99 (99): 0.010101"},
         "Corrente jV1 (0): não calculada",
         ""},
        {"101_variables_from_a_source",
         chainWith(100, "V1 1 0 1\n"),
         1,
         {"Amplificadores operacionais:"},
         "As variáveis extra excederam o número de variáveis permitido (100)",
         ""},
        // H adds two variables at once: 99 nodes reach 101.
        {"101_variables_from_an_h",
         chainWith(99, "H1 1 0 2 0 5\n"),
         1,
         {"Amplificadores operacionais:"},
         "As variáveis extra excederam o número de variáveis permitido (100)",
         ""},
    };
}

class Hostile : public HostileFiles, public ::testing::WithParamInterface<Case> {};

TEST_P(Hostile, EndsAsTheRulesSayAndSparesTheNextAnalysis) {
    const Case& c = GetParam();
    const std::string path = file("hostile.net", c.netlist);
    const CliRun run = runCli({"--no-stamps", path, kAmplifier});
    EXPECT_EQ(run.status, c.status);
    // Standard error names the file as given; the cases name it by its base name.
    std::string err = run.err;
    for (std::size_t at; (at = err.find(path)) != std::string::npos;)
        err.replace(at, path.size(), "hostile.net");
    EXPECT_EQ(err, c.err);

    std::vector<std::string> lines = linesOf(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Lendo netlist:");
    const std::vector<std::string>& amplifier = amplifierLog();
    if (c.status != 1) {
        // The amplifier's log closes the output, whole.
        ASSERT_GE(lines.size(), amplifier.size() + 1);
        const std::vector<std::string> tail(lines.end() - static_cast<long>(amplifier.size()),
                                            lines.end());
        EXPECT_EQ(tail, amplifier);
        lines.resize(lines.size() - amplifier.size());
    }
    EXPECT_TRUE(inOrder(lines, c.lines));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.lastLine);
    // One analysis in the netlist's part of the log, so nothing of the amplifier leaked in.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Lendo netlist:"), 1);
}

INSTANTIATE_TEST_SUITE_P(Netlists, Hostile, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

TEST_F(HostileFiles, Windows1252OutputKeepsTheBytes) {
    const std::string path = file("n.net", "t\nV\xE9 n\xF3 0 5\nR1 n\xF3 0 10\n");
    const CliRun run = runCli({"--no-stamps", "--encoding=windows-1252", path});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(
        run.out.ends_with("Solu\xE7\xE3o:\nTens\xE3o n\xF3 (1): 5\n"
                          "Corrente jV\xE9 (0): n\xE3o calculada\n"))
        << run.out;
}

// Conductances of 1e300 print with all their 301 digits: a row of tens of kilobytes comes whole.
TEST_F(HostileFiles, SystemRowsOfAnyLengthComeWhole) {
    constexpr int kNodes = 50;
    std::string netlist = "condutancias enormes\nI1 0 1 1\n";
    for (int k = 2; k <= kNodes; ++k)
        netlist += "R" + std::to_string(k) + " 1 " + std::to_string(k) + " 1e-300\nRg" +
                   std::to_string(k) + " " + std::to_string(k) + " 0 1\n";
    const CliRun run = runCli({file("big.net", netlist)});
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = linesOf(run.out);

    // The printout after the last stamp, row 1: the summed conductances, then -g per node.
    const double g = 1 / 1e-300;
    double sum = 0;
    for (int k = 2; k <= kNodes; ++k)
        sum += g;
    auto cell = [](double value) {
        char text[400];
        std::snprintf(text, sizeof text, "%+6.2f ", value);
        return std::string(text);
    };
    std::string row1 = cell(sum);
    for (int k = 2; k <= kNodes; ++k)
        row1 += cell(-g);
    row1 += cell(1);
    const auto last = std::find(lines.begin(), lines.end(),
                                "Sistema após a estampa de Rg" + std::to_string(kNodes));
    ASSERT_NE(last, lines.end());
    ASSERT_LT(last + 1, lines.end());
    EXPECT_GT(row1.size(), 15000u);
    EXPECT_EQ(last[1], row1);
    // The one-ohm resistors vanish beside 1e300, so the values are rounding noise: only that
    // the analysis completes matters here.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Solução:"), lines.end());
}

// An endless file of NUL bytes: the title shows nothing and the second piece is of no kind.
TEST(HostileStream, EndlessNulBytesEndAtTheSecondPiece) {
    const CliRun run = runCli({"--no-stamps", "/dev/zero"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Lendo netlist:\nTitulo: \nElemento desconhecido: \n");
}

// Paths that cannot be opened as a netlist: each is reported and the next file goes on.
TEST_F(HostileFiles, NetlistsThatCannotBeOpened) {
    const std::string regular = file("regular.net", "t\n");
    struct Unopenable {
        std::string path;
        std::string reason;      // standard error's, after the name
        std::string shown = {};  // the name in the log, when it differs from the path
        std::string told = {};   // the name on standard error, when it differs from the path
        bool needsNonRoot = false;
    };
    std::ofstream(dir_ / "unreadable.net") << "t\nR1 1 0 1\n";
    fs::permissions(dir_ / "unreadable.net", fs::perms::none);
    fs::create_symlink("loop.net", dir_ / "loop.net");
    const std::string dir = dir_.string();
    const std::vector<Unopenable> paths = {
        {dir, "Is a directory"},
        {regular + "/inside.net", "Not a directory"},
        {dir + "/missing.net", "No such file or directory"},
        {dir + "/unreadable.net", "Permission denied", "", "", true},
        {dir + "/loop.net", "Too many levels of symbolic links"},
        // A name that is not all UTF-8: the stray byte shows as '?' in the log, and escaped
        // with the control codes on standard error.
        {dir + "/n\xC3\xB3-\xFF\x1B.net", "No such file or directory", dir + "/nó-?\x1B.net",
         dir + "/nó-\\xff\\x1b.net"},
    };
    for (const auto& [path, reason, shown, told, needsNonRoot] : paths) {
        SCOPED_TRACE(path);
        // Root reads any file whatever its mode bits, so this one row is not a test there.
        if (needsNonRoot && geteuid() == 0) continue;
        const CliRun run = runCli({"--no-stamps", path, kAmplifier});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "zentrivox-cli: " + (told.empty() ? path : told) + ": " + reason + "\n");
        std::vector<std::string> expected = {"Arquivo " + (shown.empty() ? path : shown) +
                                             " inexistente"};
        expected.insert(expected.end(), amplifierLog().begin(), amplifierLog().end());
        EXPECT_EQ(linesOf(run.out), expected);
    }
}

// 200 MB of elements through a pipe: the analysis ends at the element limit having read a few
// kilobytes, the rest never read, and the program stays small.
TEST(HostileStream, TwoHundredMegabytesEndAtTheElementLimit) {
    signal(SIGPIPE, SIG_IGN);
    constexpr unsigned long long kTotal = 200ull << 20;
    const std::string block = repeat("R1 1 0 1\n", 7000);  // 63 kB of resistors
    unsigned long long offered = 0;
    const Feeder feed = [&](std::string& piece) {
        if (offered >= kTotal) return false;
        piece = offered == 0 ? "duzentos megabytes\n" + block : block;
        offered += piece.size();
        return true;
    };
    const CliRun run = runCli({"--no-stamps", "-", kAmplifier}, feed);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = linesOf(run.out);
    std::vector<std::string> expected = {"O programa só aceita até 500 elementos"};
    expected.insert(expected.end(), amplifierLog().begin(), amplifierLog().end());
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(
        std::vector<std::string>(lines.end() - static_cast<long>(expected.size()), lines.end()),
        expected);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "R1 1 0 1"), 500);
    ::testing::Test::RecordProperty("bytes_fed", std::to_string(run.bytesFed));
    ::testing::Test::RecordProperty("max_resident_kb", std::to_string(run.maxResidentKb));
    // What the pipe and the stdio buffer hold beyond the 501 lines read; far below 200 MB.
    EXPECT_LT(run.bytesFed, 4ull << 20);
    // A program that kept the input would need 200 MB; a wrapper's own memory is no measure.
    if (!wrapped()) {
        EXPECT_LT(run.maxResidentKb, 100 * 1024);
    }
}

}  // namespace
