// "Solução:" and one line per variable; a variable joined to ground's column is not computed.
#include "solution_report.hpp"

namespace zentrivox {

SolutionEntry solutionEntry(const AnalysisState& state, int k) {
    SolutionEntry entry;
    entry.index = k;
    entry.name = state.variableNames[k].data();
    entry.kind = k <= state.nodeCount ? VariableKind::node : VariableKind::current;
    entry.column = state.columnMap[k];
    if (entry.column != 0) {
        entry.value = state.systemMatrix[entry.column][state.equationCount + 1];
    } else {
        entry.state = SolutionState::joinedToGround;
    }
    return entry;
}

SolvedVariable solvedVariable(const SolutionEntry& entry) {
    return SolvedVariable{entry.index,  entry.name,  entry.kind,
                          entry.column, entry.state, entry.value};
}

void reportSolution(const AnalysisState& state, OutputLog& log) {
    logLine(log, "Solu\xE7\xE3o:");
    for (int k = 1; k <= state.variableCount; ++k) {
        const SolutionEntry entry = solutionEntry(state, k);
        const char* label = entry.kind == VariableKind::node ? "Tens\xE3o" : "Corrente";
        if (entry.state == SolutionState::computed) {
            logLine(log, "%s %s (%d): %g", label, entry.name, entry.column, entry.value);
        } else {
            logLine(log, "%s %s (%d): n\xE3o calculada", label, entry.name, entry.column);
        }
    }
}

}  // namespace zentrivox
