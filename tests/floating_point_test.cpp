// Which operations fault, and that the first fault is the one reported.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "floating_point.hpp"

namespace zentrivox::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDenormal = std::numeric_limits<double>::denorm_min();

enum class Op { add, subtract, multiply, divide };

struct Case {
    Op op;
    double x, y;
    FloatingPointFault fault;
};

TEST(FloatingPointGuard, FaultsInIeeeTerms) {
    using F = FloatingPointFault;
    const Case cases[] = {
        {Op::divide, 1, 0, F::divisionByZero},
        {Op::divide, -1e-300, -0.0, F::divisionByZero},
        {Op::divide, 0, 0, F::invalidOperation},
        {Op::divide, kInf, kInf, F::invalidOperation},
        {Op::multiply, 0, kInf, F::invalidOperation},
        {Op::subtract, kInf, kInf, F::invalidOperation},
        {Op::add, kInf, -kInf, F::invalidOperation},
        {Op::multiply, 1e308, 10, F::overflow},
        {Op::add, DBL_MAX, DBL_MAX, F::overflow},
        {Op::subtract, -DBL_MAX, DBL_MAX, F::overflow},
        {Op::divide, 1e300, 1e-300, F::overflow},
        // Not faults: infinities and NaNs that came in, underflow, denormals, inexact results.
        {Op::divide, kInf, 0, F::none},
        {Op::divide, kNaN, 0, F::none},
        {Op::divide, 0, kNaN, F::none},
        {Op::add, kNaN, 1, F::none},
        {Op::multiply, kNaN, kInf, F::none},
        {Op::multiply, kInf, 2, F::none},
        {Op::subtract, kInf, 1e308, F::none},
        {Op::divide, 1, kInf, F::none},
        {Op::multiply, 1e-308, 1e-10, F::none},
        {Op::divide, kDenormal, 2, F::none},
        {Op::add, kDenormal, kDenormal, F::none},
        {Op::divide, 1, 3, F::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.op) << ' ' << c.x << ' ' << c.y);
        FloatingPointGuard guard;
        double expected = 0, result = 0;
        switch (c.op) {
            case Op::add:
                expected = c.x + c.y;
                result = guard.add(c.x, c.y);
                break;
            case Op::subtract:
                expected = c.x - c.y;
                result = guard.subtract(c.x, c.y);
                break;
            case Op::multiply:
                expected = c.x * c.y;
                result = guard.multiply(c.x, c.y);
                break;
            case Op::divide:
                expected = c.x / c.y;
                result = guard.divide(c.x, c.y);
                break;
        }
        EXPECT_EQ(guard.first(), c.fault);
        EXPECT_EQ(guard.faulted(), c.fault != F::none);
        // The result is IEEE's, whatever the fault.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(result));
        } else {
            EXPECT_EQ(result, expected);
        }
    }
}

TEST(FloatingPointGuard, KeepsTheFirstFaultUntilCleared) {
    FloatingPointGuard guard;
    guard.multiply(1e200, 1e200);
    guard.divide(1, 0);
    guard.subtract(kInf, kInf);
    EXPECT_EQ(guard.first(), FloatingPointFault::overflow);
    guard.clear();
    EXPECT_FALSE(guard.faulted());
    guard.divide(0, 0);
    EXPECT_EQ(guard.first(), FloatingPointFault::invalidOperation);
}

TEST(FloatingPointGuard, Messages) {
    EXPECT_EQ(faultMessage(FloatingPointFault::divisionByZero), "Floating point division by zero");
    EXPECT_EQ(faultMessage(FloatingPointFault::invalidOperation),
              "Invalid floating point operation");
    EXPECT_EQ(faultMessage(FloatingPointFault::overflow), "Floating point overflow");
    EXPECT_EQ(faultMessage(FloatingPointFault::none), "");
}

}  // namespace
}  // namespace zentrivox::test
