// The printout's cell formatter against printf's "%+6.2f " in the C locale, on millions of values.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "number_format.hpp"

namespace zentrivox::test {
namespace {

// The sanitizers slow each value several times over; a fifth of the values (two million) still
// covers every family.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::int64_t kScale = 5;
#else
constexpr std::int64_t kScale = 1;
#endif

std::string printfCell(double value) {
    std::array<char, kMaxCellLength + 1> cell;
    std::snprintf(cell.data(), cell.size(), "%+6.2f ", value);
    return cell.data();
}

std::string cell(double value) {
    std::array<char, kMaxCellLength> out;
    return std::string(out.data(), writeCell(out.data(), value));
}

// Checks `count` values from `next` and stops at the first few mismatches, so ten million
// agreeing values cost no more than ten million comparisons.
void expectAsPrintf(std::int64_t count, const std::function<double()>& next) {
    int mismatches = 0;
    for (std::int64_t i = 0; i < count && mismatches < 5; ++i) {
        const double value = next();
        if (!std::isfinite(value)) continue;
        const std::string expected = printfCell(value);
        const std::string actual = cell(value);
        if (actual != expected) {
            ++mismatches;
            ADD_FAILURE() << "value " << std::hexfloat << value << std::defaultfloat << " ("
                          << value << "): got \"" << actual << "\", printf gives \"" << expected
                          << "\"";
        }
    }
}

TEST(CellFormat, RandomBitPatterns) {
    // Every exponent equally likely: denormals, DBL_MAX's 309 digits and everything between.
    std::mt19937_64 random(1);
    expectAsPrintf(1'600'000 / kScale, [&] { return std::bit_cast<double>(random()); });
}

TEST(CellFormat, MagnitudesOfTheSystem) {
    // The entries a printout holds: 1e-4 to 1e7 in magnitude, either sign, uniform in the log,
    // across the fast path's bound of 1e6.
    std::mt19937_64 random(2);
    std::uniform_real_distribution<double> exponent(-4, 7);
    expectAsPrintf(4'000'000 / kScale, [&] {
        const double magnitude = std::pow(10.0, exponent(random));
        return random() & 1 ? magnitude : -magnitude;
    });
}

TEST(CellFormat, NearRoundingTies) {
    // Every hundredth-and-a-half below 1e6 nearest to (2k + 1) / 200, its neighbours within four
    // ulps, and the values where the fast path's 1e-6 band around a tie begins.
    std::mt19937_64 random(3);
    std::uniform_int_distribution<std::int64_t> half(0, 200'000'000 - 1);
    std::uniform_int_distribution<int> steps(-4, 4);
    std::uniform_real_distribution<double> band(-2e-6, 2e-6);
    std::int64_t i = 0;
    expectAsPrintf(4'500'000 / kScale, [&] {
        const double k = static_cast<double>(half(random));
        double value = (2 * k + 1) / 200;
        if (++i % 3 == 0) {
            value = (k + 0.5 + band(random)) / 100;
        } else {
            for (int s = steps(random); s != 0; s += s > 0 ? -1 : 1)
                value = std::nextafter(value, s > 0 ? 1e300 : -1e300);
        }
        return random() & 1 ? value : -value;
    });
}

TEST(CellFormat, ChosenValues) {
    constexpr double kMax = std::numeric_limits<double>::max();
    constexpr double kMinNormal = std::numeric_limits<double>::min();
    constexpr double kDenormal = std::numeric_limits<double>::denorm_min();
    std::vector<double> values = {0.125,
                                  0.375,
                                  2.675,
                                  1.005,
                                  -0.005,
                                  0.005,
                                  0.015,
                                  0.0049999,
                                  9.995,
                                  99.995,
                                  999.995,
                                  -99.995,
                                  999999.995,
                                  999999.994,
                                  1e6,
                                  -1e6,
                                  999999.999,
                                  1e7,
                                  1e15,
                                  1e22,
                                  1e23,
                                  kMax,
                                  -kMax,
                                  kMinNormal,
                                  kDenormal,
                                  -kDenormal,
                                  1e-310,
                                  0.0,
                                  -0.0,
                                  -0.001,
                                  1,
                                  -1,
                                  10,
                                  100,
                                  4503599627370495.5,
                                  9007199254740993.0,
                                  0.994999,
                                  0.995,
                                  0.9950001};
    // 99.995 and other near-ties with their closest neighbours on both sides.
    for (const double tie : {99.995, 0.125, 2.675, 1e6 - 0.005, 0.005, 9.995}) {
        double down = tie, up = tie;
        for (int s = 0; s < 6; ++s) {
            values.push_back(down = std::nextafter(down, 0.0));
            values.push_back(up = std::nextafter(up, kMax));
        }
    }
    for (const double value : values) {
        EXPECT_EQ(cell(value), printfCell(value)) << std::hexfloat << value;
        EXPECT_EQ(cell(-value), printfCell(-value)) << std::hexfloat << -value;
        std::string appended = "x";
        appendCell(appended, value);
        EXPECT_EQ(appended, "x" + printfCell(value)) << std::hexfloat << value;
    }
    EXPECT_EQ(cell(-0.001), " -0.00 ");
    EXPECT_EQ(cell(2.675), " +2.67 ");  // 2.675 is 2.67499999... in binary
    EXPECT_EQ(cell(0.125), " +0.12 ");  // an exact tie goes to the even digit
    EXPECT_EQ(cell(0.375), " +0.38 ");
    EXPECT_EQ(cell(99.995), "+100.00 ");
    EXPECT_EQ(cell(-kMax).size(), kMaxCellLength);
}

TEST(CellFormat, NonFiniteValuesAsTheEngineShowsThem) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {kInf, "  +INF "},
        {-kInf, "  -INF "},
        {std::numeric_limits<double>::quiet_NaN(), "  +NAN "},
        {-std::numeric_limits<double>::quiet_NaN(), "  -NAN "},
        {std::bit_cast<double>(0x7FF0000000000001u), "  +NAN "},  // signalling, smallest payload
        {std::bit_cast<double>(0xFFFFFFFFFFFFFFFFu), "  -NAN "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cell(c.value), c.expected) << std::hexfloat << c.value;
        std::string appended;
        appendCell(appended, c.value);
        EXPECT_EQ(appended, c.expected);
    }
    // Random payloads of both signs.
    std::mt19937_64 random(4);
    for (int i = 0; i < 100'000; ++i) {
        const std::uint64_t bits = (random() | 1) & 0x800FFFFFFFFFFFFFu;
        const double nan = std::bit_cast<double>(bits | 0x7FF0000000000000u);
        ASSERT_EQ(cell(nan), bits >> 63 ? "  -NAN " : "  +NAN ");
    }
}

}  // namespace
}  // namespace zentrivox::test
