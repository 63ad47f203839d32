// Allocation phase: current variables of sources, and the contraction of sources and op-amps
// into the row and column maps of a compact system.
#pragma once

#include "analysis_state.hpp"
#include "analysis_status.hpp"
#include "output_log.hpp"

namespace zentrivox {

// The whole phase: completed, or fatalNetlistError after logging its message.
AnalysisStatus allocateCurrents(AnalysisState& state, OutputLog& log);

// Joins the entries of variables i and j into one row (or column) and renumbers the rest so that
// the values in use stay consecutive. False, after "Circuito inválido", when they already share
// one.
bool mergeIndices(VariableMap& map, int i, int j, OutputLog& log);

// An ideal amplifier: output pair a, b merges rows; input pair c, d merges columns.
bool contractAmplifier(AnalysisState& state, OutputLog& log, int a, int b, int c, int d);

// False, after its message, when the variables exceed the limit.
bool checkVariableLimit(const AnalysisState& state, OutputLog& log);

}  // namespace zentrivox
