// Stamps of R, G, I, V, E, F and H on the compact system, and its printout.
#include "system_assembly.hpp"

#include "record_filling.hpp"
#include "stamp_formulas.hpp"
#include "system_printout.hpp"

namespace zentrivox {
namespace {

void addEntry(AnalysisState& state, int row, int column, double value) {
    double& entry = state.systemMatrix[row][column];
    const double before = entry;
    entry = state.arithmetic.add(entry, value);
    state.rowsChanged[row] = true;
    if (state.record) recordEntry(*state.record, row, column, before, entry, value);
}

void subtractEntry(AnalysisState& state, int row, int column, double value) {
    double& entry = state.systemMatrix[row][column];
    const double before = entry;
    entry = state.arithmetic.subtract(entry, value);
    state.rowsChanged[row] = true;
    if (state.record) recordEntry(*state.record, row, column, before, entry, -value);
}

// One printout per thread: assembly after assembly, it keeps the room of the largest system.
SystemPrintout& threadPrintout() {
    static thread_local SystemPrintout printout;
    return printout;
}

// The double-precision primitives, every operation checked for faults.
struct DoubleStamps {
    AnalysisState& state;
    double value(const Element& e) const { return e.value; }
    double one() const { return 1; }
    double reciprocal(double x) { return state.arithmetic.divide(1, x); }
    void transconductance(double g, int a, int b, int c, int d) {
        stampTransconductance(state, g, a, b, c, d);
    }
    void currentSource(double x, int a, int b) { stampCurrentSource(state, x, a, b); }
};

void stampElement(AnalysisState& state, const Element& e) {
    DoubleStamps stamps{state};
    stampFormulas(stamps, e);
}

}  // namespace

void stampTransconductance(AnalysisState& state, double g, int a, int b, int c, int d) {
    const auto& row = state.rowMap;
    const auto& column = state.columnMap;
    addEntry(state, row[a], column[c], g);
    addEntry(state, row[b], column[d], g);
    subtractEntry(state, row[a], column[d], g);
    subtractEntry(state, row[b], column[c], g);
}

void stampConductance(AnalysisState& state, double g, int a, int b) {
    stampTransconductance(state, g, a, b, a, b);
}

void stampCurrentSource(AnalysisState& state, double value, int a, int b) {
    const int rightHandSide = state.equationCount + 1;
    subtractEntry(state, state.rowMap[a], rightHandSide, value);
    addEntry(state, state.rowMap[b], rightHandSide, value);
}

AnalysisStatus assembleSystem(AnalysisState& state, const ShowStamps& showStamps, OutputLog& log) {
    // 1. Clear the part in use, ground's row and column included.
    for (int i = 0; i <= state.equationCount; ++i)
        for (int j = 0; j <= state.equationCount + 1; ++j)
            state.systemMatrix[i][j] = 0;
    state.arithmetic.clear();
    state.rowsChanged.fill(true);
    // 2-3. Stamp in netlist order, the system shown after each element when asked.
    for (int i = 1; i <= state.elementCount; ++i) {
        const Element& element = state.netlist[i];
        if (state.record) recordStampStart(*state.record, i);
        stampElement(state, element);
        if (state.arithmetic.faulted()) return AnalysisStatus::floatingPointFault;
        if (showStamps()) {
            logLine(log, "Sistema após a estampa de %s"_cp, element.name.data());
            // Between two printouts only stamps write the system, and they flag what they touch.
            log.appendAsciiLines(threadPrintout().printChanged(state, state.rowsChanged));
        }
    }
    return AnalysisStatus::completed;
}

void printSystem(const AnalysisState& state, OutputLog& log) {
    log.appendAsciiLines(threadPrintout().printAll(state));
}

}  // namespace zentrivox
