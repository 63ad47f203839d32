// "Solução:" and one line per variable; a variable joined to ground's column is not computed.
#include "solution_report.hpp"

namespace zentrivox {

void reportSolution(const AnalysisState& state, OutputLog& log) {
    logLine(log, "Solução:"_cp);
    const int rightHandSide = state.equationCount + 1;
    for (int k = 1; k <= state.variableCount; ++k) {
        const char* label = k <= state.nodeCount ? "Tensão"_cp : "Corrente"_cp;
        const char* name = state.variableNames[k].data();
        const int column = state.columnMap[k];
        if (column != 0) {
            logLine(log, "%s %s (%d): %g", label, name, column,
                    state.systemMatrix[column][rightHandSide]);
        } else {
            logLine(log, "%s %s (%d): não calculada"_cp, label, name, column);
        }
    }
}

}  // namespace zentrivox
