// logLine's conversions and the value reader: printf's and strtod's results in any locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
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

TEST(ValueReader, TakesTheLongestNumberAtTheStart) {
    struct Case {
        const char* text;
        bool converts;
        double value;
        std::size_t used;
    };
    const Case cases[] = {
        {"1000", true, 1000, 4}, {"  1e3 x", true, 1000, 5}, {"-2.5E-3", true, -2.5e-3, 7},
        {"1k", true, 1, 1},      {"k1", false, 0, 0},        {"", false, 0, 0},
        {"-", false, 0, 0},      {"1e999", true, kInf, 5},   {"-1e999", true, -kInf, 6},
        {"1e-999", true, 0, 6},  {"0x10", true, 16, 4},      {"inf", true, kInf, 3},
        {"1,5", true, 1, 1},     {"+.5e1", true, 5, 5},      {"1e", true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* end = nullptr;
        const auto value = readValue(c.text, &end);
        ASSERT_EQ(value.has_value(), c.converts);
        if (c.converts) {
            EXPECT_EQ(*value, c.value);
            EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.used);
        }
    }
    const auto nan = readValue("-nan");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
    EXPECT_TRUE(std::signbit(*nan));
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
