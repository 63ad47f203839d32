// Reading phase: echoes the netlist, fills the element table and numbers the nodes.
#pragma once

#include <cstdio>
#include <optional>

#include "analysis_state.hpp"
#include "analysis_status.hpp"
#include "output_log.hpp"

namespace zentrivox {

// Reads every line of `file` into `state`. Ends with completed, elementLimit, fatalNetlistError
// (after logging its message) or readError (errno as the failed read left it).
AnalysisStatus readNetlist(std::FILE* file, AnalysisState& state, OutputLog& log);

// The variable index of a node name, added when new; nothing after the node limit is logged.
std::optional<int> findOrAddNode(AnalysisState& state, OutputLog& log, const char* name);

}  // namespace zentrivox
