// The messages of the floating-point faults, as the user sees them.
#include "floating_point.hpp"

namespace zentrivox {

std::string_view faultMessage(FloatingPointFault fault) {
    switch (fault) {
        case FloatingPointFault::divisionByZero:
            return "Floating point division by zero";
        case FloatingPointFault::invalidOperation:
            return "Invalid floating point operation";
        case FloatingPointFault::overflow:
            return "Floating point overflow";
        case FloatingPointFault::none:
            break;
    }
    return {};
}

}  // namespace zentrivox
