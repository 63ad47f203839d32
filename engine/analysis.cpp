// runAnalysis: the phases in their fixed order, stopping at the first that ends the analysis.
#include "analysis.hpp"

#include <cerrno>

#include "current_allocation.hpp"
#include "linear_solver.hpp"
#include "netlist_reader.hpp"
#include "solution_report.hpp"

namespace zentrivox {

void resetForNewAnalysis(AnalysisState& state) {
    for (int k = 0; k <= kMaxVariables; ++k) {
        state.rowMap[k] = k;
        state.columnMap[k] = k;
    }
    state.elementCount = 0;
    state.variableCount = 0;
    state.variableNames[0] = VariableName{'0', '\0'};
}

AnalysisOutcome runAnalysis(NetlistFile file, AnalysisState& state, OutputLog& log,
                            const ShowStamps& showStamps, [[maybe_unused]] RecordRequest request) {
    auto outcome = [&](AnalysisStatus status) {
        const bool fault = status == AnalysisStatus::floatingPointFault;
        return AnalysisOutcome{status, fault ? state.arithmetic.first() : FloatingPointFault::none};
    };
    // 1-2. Reading, then the file is closed. The reader returns straight from the read that
    // failed, so errno still tells why.
    AnalysisStatus status = readNetlist(file.get(), state, log);
    if (status == AnalysisStatus::readError) {
        AnalysisOutcome failed = outcome(status);
        failed.readError = errno;
        return failed;
    }
    file.reset();
    if (status != AnalysisStatus::completed) return outcome(status);
    // 3. Current variables and contraction.
    if ((status = allocateCurrents(state, log)) != AnalysisStatus::completed)
        return outcome(status);
    // 4. Assembly.
    if ((status = assembleSystem(state, showStamps, log)) != AnalysisStatus::completed)
        return outcome(status);
    // 5. Solving.
    if ((status = solveSystem(state, log)) != AnalysisStatus::completed) return outcome(status);
    if (showStamps()) {
        logLine(log, "Sistema resolvido:");
        printSystem(state, log);
    }
    // 6. Report.
    reportSolution(state, log);
    return outcome(AnalysisStatus::completed);
}

}  // namespace zentrivox
