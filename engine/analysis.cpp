// runAnalysis: the phases in their fixed order, stopping at the first that ends the analysis.
#include "analysis.hpp"

#include <cerrno>

#include "circuit_diagnosis.hpp"
#include "current_allocation.hpp"
#include "exact_analysis.hpp"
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

namespace {

// How far an analysis went: the diagnosis needs the circuit read, and the contraction done for
// the system's size and maps.
enum class Reached { reading, contraction, system };

// The exact analysis and the diagnosis, once the analysis has ended with `status`.
void recordFindings(const AnalysisState& state, const RecordRequest& request, AnalysisStatus status,
                    Reached reached) {
    const bool contracted = reached == Reached::system;
    AnalysisRecord& record = *request.record;
    if (request.exact) {
        if (contracted) {
            record.exact = runExactAnalysis(state);
        } else {
            record.exact.emplace();
            record.exact->message = "A an\xE1lise parou antes de montar o sistema.";
        }
    }
    // Only a contraction that fails ("Circuito inv\xE1lido") among the netlist's fatal errors
    // has a cause in the circuit; running over the variable limit is the other one.
    const bool invalid = status == AnalysisStatus::fatalNetlistError &&
                         reached == Reached::contraction && state.variableCount <= kMaxVariables;
    if (status != AnalysisStatus::completed && status != AnalysisStatus::singularSystem && !invalid)
        return;
    DiagnosisInput input{status, contracted, nullptr, nullptr};
    for (const EliminationStep& step : record.steps)
        if (step.singular) input.singularStep = &step;
    std::optional<ExactRecord> outcome;
    if (record.exact) {
        input.exact = &*record.exact;
    } else if (status == AnalysisStatus::singularSystem) {
        // Singular in double precision: the exact system tells a small pivot from a zero one.
        outcome = runExactAnalysis(state, ExactDetail::outcome);
        input.exact = &*outcome;
    }
    record.diagnosis = diagnoseCircuit(state, input);
}

}  // namespace

AnalysisOutcome runAnalysis(NetlistFile file, AnalysisState& state, OutputLog& log,
                            const ShowStamps& showStamps, RecordRequest request) {
    Reached reached = Reached::reading;
    auto outcome = [&](AnalysisStatus status) {
        if (request.record != nullptr) recordFindings(state, request, status, reached);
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
    reached = Reached::contraction;
    if ((status = allocateCurrents(state, log)) != AnalysisStatus::completed)
        return outcome(status);
    reached = Reached::system;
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
