// Arithmetic of the stamps and the solver, with IEEE faults caught per operation.
#pragma once

#include <cmath>
#include <string_view>

namespace zentrivox {

enum class FloatingPointFault { none, divisionByZero, invalidOperation, overflow };

// The message a user sees for a fault, without the full stop.
std::string_view faultMessage(FloatingPointFault fault);

// Records the first fault of a run of operations, the way an unmasked processor would stop at
// it. Underflow, denormals and inexact results are not faults; NaN operands propagate quietly.
class FloatingPointGuard {
  public:
    void clear() { first_ = FloatingPointFault::none; }
    bool faulted() const { return first_ != FloatingPointFault::none; }
    FloatingPointFault first() const { return first_; }

    double add(double x, double y) { return check(x + y, x, y); }
    double subtract(double x, double y) { return check(x - y, x, y); }
    double multiply(double x, double y) { return check(x * y, x, y); }
    double divide(double x, double y) {
        if (y == 0 && x != 0 && std::isfinite(x)) raise(FloatingPointFault::divisionByZero);
        return check(x / y, x, y);
    }

  private:
    double check(double result, double x, double y) {
        if (std::isfinite(result)) return result;
        if (std::isnan(result)) {
            if (!std::isnan(x) && !std::isnan(y)) raise(FloatingPointFault::invalidOperation);
        } else if (std::isfinite(x) && std::isfinite(y)) {
            raise(FloatingPointFault::overflow);  // x/0 was caught before it got here
        }
        return result;
    }
    void raise(FloatingPointFault fault) {
        if (first_ == FloatingPointFault::none) first_ = fault;
    }

    FloatingPointFault first_ = FloatingPointFault::none;
};

}  // namespace zentrivox
