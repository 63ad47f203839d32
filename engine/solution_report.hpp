// Report phase: every node voltage and current variable with its column and value.
#pragma once

#include "analysis_state.hpp"
#include "output_log.hpp"

namespace zentrivox {

void reportSolution(const AnalysisState& state, OutputLog& log);

}  // namespace zentrivox
