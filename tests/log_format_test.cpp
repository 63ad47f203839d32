// logLine's conversions and the value reader: printf's and sscanf's results in any locale.
#include <gtest/gtest.h>

#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>

#include "log_capture.hpp"
#include "number_format.hpp"

namespace zentrivox::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string general(double value) {
    std::string out;
    appendGeneral(out, value);
    return out;
}

std::string printfGeneral(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

TEST(LogFormat, GeneralMatchesPrintf) {
    // The process runs in the C locale here, so printf is the reference.
    const double fixed[] = {0,    -0.0,         0.5,      1e-07,   12345678, 1000,      1e6,
                            -10,  0.1 + 0.2,    123456.5, 1234565, 9.999995, 9.9999949, 1e-5,
                            1e-4, 0.0001234565, 1e300,    5e-324,  -2.5e-3};
    for (const double value : fixed)
        EXPECT_EQ(general(value), printfGeneral(value)) << value;
    std::mt19937_64 random(2026);
    for (int i = 0; i < 200000; ++i) {
        const double value = std::bit_cast<double>(random());
        if (!std::isfinite(value)) continue;
        ASSERT_EQ(general(value), printfGeneral(value));
    }
}

TEST(LogFormat, NonFiniteValuesBySignBit) {
    EXPECT_EQ(general(kInf), "+INF");
    EXPECT_EQ(general(-kInf), "-INF");
    EXPECT_EQ(general(kNaN), "+NAN");
    EXPECT_EQ(general(-kNaN), "-NAN");
    std::string cells;
    for (const double value : {kInf, -kInf, kNaN, -kNaN})
        appendCell(cells, value);
    EXPECT_EQ(cells, "  +INF   -INF   +NAN   -NAN ");
}

TEST(LogFormat, Conversions) {
    std::string out;
    formatLogText(out, "%s %d %g 100%% %s", {"a", -42, 1.5, std::string_view("b\n")});
    EXPECT_EQ(out, "a -42 1.5 100% b\n");
    // A text argument is never read as a format.
    formatLogText(out, "Arquivo %s inexistente", {"%s%d%n.net"});
    EXPECT_EQ(out, "Arquivo %s%d%n.net inexistente");
}

TEST(LogFormat, MisuseIsAProgrammingError) {
    std::string out;
    EXPECT_THROW(formatLogText(out, "%d", {"text"}), std::logic_error);
    EXPECT_THROW(formatLogText(out, "%s %s", {"one"}), std::logic_error);
    EXPECT_THROW(formatLogText(out, "%s", {"one", "two"}), std::logic_error);
    EXPECT_THROW(formatLogText(out, "%x", {1}), std::logic_error);
    EXPECT_THROW(formatLogText(out, "50%", {}), std::logic_error);
}

TEST(LogFormat, LongTextsAreWhole) {
    const std::string longName(5000, 'x');
    CapturingLog log;
    logLine(log, "Arquivo %s inexistente", longName);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "Arquivo " + longName + " inexistente");
}

// The C library's own "%lg" in the C locale, whatever the process's locale: the reference.
std::optional<double> sscanfValue(const char* text, std::size_t* used) {
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const locale_t previous = uselocale(c);
    double value = 0;
    int n = 0;
    const int converted = std::sscanf(text, "%lg%n", &value, &n);
    uselocale(previous);
    freelocale(c);
    if (converted != 1) return std::nullopt;
    *used = static_cast<std::size_t>(n);
    return value;
}

// sscanf takes characters while they can continue a number and only then converts them, so it
// reads a start that never completes differently from strtod's longest prefix: "0x" and
// "infinit" are no value at all, "1e+" is 1 with all three characters taken.
TEST(ValueReader, ReadsAsSscanfDoes) {
    struct Case {
        const char* text;
        std::optional<double> value;  // NaN: any NaN, of the sign given
        std::size_t used;             // characters taken, white space included
    };
    const Case cases[] = {
        {"1000", 1000, 4},
        {"  1e3 x", 1000, 5},
        {"\t\n\v\f\r 7", 7, 7},
        {"-2.5E-3", -2.5e-3, 7},
        {"1k", 1, 1},
        {"k1", {}, 0},
        {"", {}, 0},
        {"   ", {}, 0},
        {"-", {}, 0},
        {"+", {}, 0},
        {"- 1", {}, 0},
        {"--1", {}, 0},
        {"1e999", kInf, 5},
        {"-1e999", -kInf, 6},
        {"1e-999", 0, 6},
        {"4.9e-324", 4.9e-324, 8},
        {"1,5", 1, 1},
        {"+.5e1", 5, 5},
        {".", {}, 0},
        {"-.", {}, 0},
        {".e1", {}, 0},
        {"5.", 5, 2},
        {"1.2.3", 1.2, 3},
        {"1e", 1, 2},
        {"1E", 1, 2},
        {"1e+", 1, 3},
        {"1e-", 1, 3},
        {"1e+-5", 1, 3},
        {"1ee5", 1, 2},
        {"1e5.5", 1e5, 3},
        {"1e+5", 1e5, 4},
        {"0e", 0, 2},
        {"007", 7, 3},
        {"-0", -0.0, 2},
        // Hexadecimal: "0x" alone is nothing, but with a point after it strtod takes the 0.
        {"0x", {}, 0},
        {"0X", {}, 0},
        {"-0x", {}, 0},
        {"0xg", {}, 0},
        {"0x.", 0, 3},
        {"0x.p1", 0, 3},
        {"0x10", 16, 4},
        {"0xfF", 255, 4},
        {"-0x1p3", -8, 6},
        {"0x1P-1", 0.5, 6},
        {"0x1.8p1", 3, 7},
        {"0x1p", 1, 4},
        {"0x1p+", 1, 5},
        {"0x1e", 30, 4},
        {"0x1pf", 1, 4},
        {"0xp1", {}, 0},
        // The words, in any case: every letter of "nan" and of "infinity" once begun.
        {"nan", kNaN, 3},
        {"NaN", kNaN, 3},
        {"-nan", -kNaN, 4},
        {"nan(", kNaN, 3},
        {"nan(12)", kNaN, 3},
        {"na", {}, 0},
        {"nax", {}, 0},
        {"n", {}, 0},
        {"inf", kInf, 3},
        {"-INF", -kInf, 4},
        {"+Inf5", kInf, 4},
        {"in", {}, 0},
        {"infx", kInf, 3},
        {"infi", {}, 0},
        {"infin", {}, 0},
        {"infinit", {}, 0},
        {"infinitx", {}, 0},
        {"infinity", kInf, 8},
        {"-InFiNiTy", -kInf, 9},
        {"infinityy", kInf, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* end = nullptr;
        const auto value = readValue(c.text, &end);
        std::size_t referenceUsed = 0;
        const auto reference = sscanfValue(c.text, &referenceUsed);
        // The table, checked against the C library itself, and the reader against both.
        ASSERT_EQ(reference.has_value(), c.value.has_value());
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (!c.value) continue;
        EXPECT_EQ(referenceUsed, c.used);
        EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.used);
        for (const double got : {*reference, *value}) {
            EXPECT_EQ(std::signbit(got), std::signbit(*c.value));
            if (std::isnan(*c.value)) {
                EXPECT_TRUE(std::isnan(got));
            } else {
                EXPECT_EQ(got, *c.value);
            }
        }
    }
}

// A long run of digits is taken whole, past any buffer of the size of a line.
TEST(ValueReader, ALongNumberIsReadWhole) {
    const std::string digits = "0." + std::string(300, '0') + "125e301";
    const char* end = nullptr;
    const auto value = readValue(digits.c_str(), &end);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, 1.25);
    EXPECT_EQ(end, digits.c_str() + digits.size());
}

// A Qt application takes LC_ALL from the environment: under a comma-decimal locale printf writes
// "3,14" and strtod stops at the point. The log must not change.
TEST(Locale, CommaDecimalLocaleGivesTheSameLog) {
    const std::string netlist =
        "Divisor e fonte\nV1 1 0 2.5\nR1 1 2 1.5e3\nR2 2 0 0.5e3\nI1 0 2 1.25e-3\nG1 0 3 2 0 "
        "0.001\n"
        "R3 3 0 2200.75\n";
    const LoggedRun reference = analyse(netlist);
    ASSERT_NE(std::setlocale(LC_ALL, "pt_BR.UTF-8"), nullptr)
        << "the pt_BR.UTF-8 locale is missing: scripts/setup.sh generates it";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%g", 3.5);
    const std::string printedThere = probe;
    const LoggedRun there = analyse(netlist);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(printedThere, "3,5");  // the locale really is comma-decimal
    EXPECT_EQ(there.lines, reference.lines);
    // And it reads what it should: the point is the decimal separator of the netlist.
    EXPECT_EQ(
        between(reference.lines, "V1 1 0 2.5", "G1 0 3 2 0 0.001"),
        (std::vector<std::string>{"V1 1 0 2.5", "R1 1 2 1500", "R2 2 0 500", "I1 0 2 0.00125"}));
}

}  // namespace
}  // namespace zentrivox::test
