// The engine's front door: the analysis state and one analysis of an opened netlist.
#pragma once

#include <string_view>

#include "analysis_record.hpp"
#include "analysis_state.hpp"
#include "analysis_status.hpp"
#include "floating_point.hpp"
#include "netlist_file.hpp"
#include "output_log.hpp"
#include "system_assembly.hpp"

namespace zentrivox {

inline constexpr const char* kVersion = "2.1a - 11/8/2018";

struct AnalysisOutcome {
    AnalysisStatus status = AnalysisStatus::completed;
    FloatingPointFault fault = FloatingPointFault::none;  // set with floatingPointFault
    int readError = 0;                                    // errno, set with readError

    // The fault's message without the full stop; empty for any other outcome.
    std::string_view faultText() const { return faultMessage(fault); }
};

// Reads, contracts, assembles, solves and reports one netlist, logging every line. The file is
// closed when reading ends. The engine never ends the process: a fatal netlist error comes back
// as fatalNetlistError, its message already logged, and the front end ends the program. With a
// record requested, it is cleared and filled as far as the analysis goes; without, nothing is
// recorded and nothing is allocated.
AnalysisOutcome runAnalysis(NetlistFile file, AnalysisState& state, OutputLog& log,
                            const ShowStamps& showStamps, RecordRequest request = {});

}  // namespace zentrivox
