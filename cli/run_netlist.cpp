// Opening a netlist by its name on the command line and running its analysis.
#include "run_netlist.hpp"

#include <cerrno>
#include <cmath>
#include <string>

#include "text_encoding.hpp"

namespace zentrivox::cli {

NetlistOutcome runNetlist(std::string_view path, AnalysisState& state, OutputLog& log,
                          const ShowStamps& showStamps, RecordRequest request) {
    resetForNewAnalysis(state);
    const std::string name(path);
    errno = 0;
    NetlistFile file = name == "-" ? openStandardInput() : openNetlist(name.c_str());
    if (!file) {
        const int error = errno;
        logLine(log, "Arquivo %s inexistente", windows1252FromUtf8(name));
        return {false, error, {}, {}};
    }
    NetlistOutcome outcome{
        true, 0, runAnalysis(std::move(file), state, log, showStamps, request), {}};
    if (outcome.analysis.status != AnalysisStatus::completed) return outcome;
    // The values the report printed: a variable in ground's column has none.
    const int rightHandSide = state.equationCount + 1;
    for (int k = 1; k <= state.variableCount; ++k) {
        const int column = state.columnMap[k];
        if (column != 0 && !std::isfinite(state.systemMatrix[column][rightHandSide]))
            outcome.nonFinite.emplace_back(state.variableNames[k].data());
    }
    return outcome;
}

}  // namespace zentrivox::cli
