// The exit status of a run: each netlist's outcome ranked, the worst one wins.
#pragma once

#include "run_netlist.hpp"

namespace zentrivox::cli {

enum class ExitStatus {
    success = 0,  // every analysis completed
    fatalNetlistError = 1,
    // bad usage, a netlist that could not be opened or read, output that could not be written
    failure = 2,
    // element limit, singular system, floating-point fault, or a value reported not finite
    endedEarly = 3,
};

// The status one netlist's outcome alone would give.
ExitStatus exitStatusOf(const NetlistOutcome& outcome);

// The status of a run from the status so far and one more: a fatal error outranks a file that
// could not be used, which outranks an analysis that ended early.
ExitStatus worse(ExitStatus a, ExitStatus b);

}  // namespace zentrivox::cli
