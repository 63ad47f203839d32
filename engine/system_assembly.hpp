// Assembly phase: every element's stamp added through the maps, and the system printout.
#pragma once

#include "analysis.hpp"

namespace zentrivox {

// The stamp primitives. Every entry for variables (r, k) lands in
// systemMatrix[rowMap[r]][columnMap[k]], so ground's row and column absorb what is theirs.
// A current g times the voltage from c to d, flowing from a to b.
void stampTransconductance(AnalysisState& state, double g, int a, int b, int c, int d);
void stampConductance(AnalysisState& state, double g, int a, int b);
// A current flowing from a to b through the source.
void stampCurrentSource(AnalysisState& state, double value, int a, int b);

// The whole phase: completed, or floatingPointFault at the first faulting operation.
AnalysisStatus assembleSystem(AnalysisState& state, const ShowStamps& showStamps, OutputLog& log);

// Logs rows 1..equationCount, a "%+6.2f " cell per entry and "...... " for a zero.
void printSystem(const AnalysisState& state, OutputLog& log);

}  // namespace zentrivox
