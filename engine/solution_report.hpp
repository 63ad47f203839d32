// Report phase: every node voltage and current variable with its column and value.
#pragma once

#include "analysis_record.hpp"
#include "analysis_state.hpp"
#include "output_log.hpp"

namespace zentrivox {

// One variable of the solution as the report gives it; the name points into the state, so that
// the report allocates nothing.
struct SolutionEntry {
    int index = 0;
    const char* name = "";
    VariableKind kind = VariableKind::node;
    int column = 0;  // 0: joined to ground's column, not computed
    SolutionState state = SolutionState::computed;
    double value = 0;  // when computed
};

// Variable k (1..variableCount) of a solved system.
SolutionEntry solutionEntry(const AnalysisState& state, int k);

// The same, as the record keeps it.
SolvedVariable solvedVariable(const SolutionEntry& entry);

// "Solução:" and one line per variable, in index order.
void reportSolution(const AnalysisState& state, OutputLog& log);

}  // namespace zentrivox
