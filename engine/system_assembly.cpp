// Stamps of R, G, I, V, E, F and H on the compact system, and its printout.
#include "system_assembly.hpp"

#include <array>
#include <cstring>
#include <string_view>

#include "number_format.hpp"
#include "record_filling.hpp"
#include "stamp_formulas.hpp"

namespace zentrivox {
namespace {

void addEntry(AnalysisState& state, int row, int column, double value) {
    double& entry = state.systemMatrix[row][column];
    const double before = entry;
    entry = state.arithmetic.add(entry, value);
    if (state.record) recordEntry(*state.record, row, column, before, entry, value);
}

void subtractEntry(AnalysisState& state, int row, int column, double value) {
    double& entry = state.systemMatrix[row][column];
    const double before = entry;
    entry = state.arithmetic.subtract(entry, value);
    if (state.record) recordEntry(*state.record, row, column, before, entry, -value);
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
    // 2-3. Stamp in netlist order, the system shown after each element when asked.
    for (int i = 1; i <= state.elementCount; ++i) {
        const Element& element = state.netlist[i];
        if (state.record) recordStampStart(*state.record, i);
        stampElement(state, element);
        if (state.arithmetic.faulted()) return AnalysisStatus::floatingPointFault;
        if (showStamps()) {
            logLine(log, "Sistema ap\xF3s a estampa de %s", element.name.data());
            printSystem(state, log);
        }
    }
    return AnalysisStatus::completed;
}

void printSystem(const AnalysisState& state, OutputLog& log) {
    // A row holds at most 101 cells of at most kMaxCellLength characters, so one buffer of that
    // size, kept for the life of the thread, takes any row without allocating.
    static thread_local std::array<char, (kMaxVariables + 1) * kMaxCellLength> row;
    for (int i = 1; i <= state.equationCount; ++i) {
        char* end = row.data();
        for (int j = 1; j <= state.equationCount + 1; ++j) {
            const double entry = state.systemMatrix[i][j];
            if (entry != 0) {
                end = writeCell(end, entry);
            } else {
                std::memcpy(end, "...... ", 7);
                end += 7;
            }
        }
        log.appendLine(std::string_view(row.data(), static_cast<std::size_t>(end - row.data())));
    }
}

}  // namespace zentrivox
