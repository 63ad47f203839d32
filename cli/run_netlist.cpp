// Opening a netlist by its name on the command line and running its analysis.
#include "run_netlist.hpp"

#include <cerrno>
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
        return {false, error, {}};
    }
    return {true, 0, runAnalysis(std::move(file), state, log, showStamps, request)};
}

}  // namespace zentrivox::cli
