// Currents of V, E, F and H, and contractions instead of added equations.
#include "current_allocation.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "record_filling.hpp"

namespace zentrivox {
namespace {

void nameCurrent(AnalysisState& state, int index, const char* prefix, const Element& element) {
    VariableName& name = state.variableNames[index];
    const std::size_t length = std::strlen(prefix);
    std::memcpy(name.data(), prefix, length);
    std::strncpy(name.data() + length, element.name.data(), name.size() - length);
    name.back() = '\0';
}

void logInternalNetlist(const AnalysisState& state, OutputLog& log) {
    logLine(log, "Netlist interno final");
    for (int i = 1; i <= state.elementCount; ++i) {
        const Element& e = state.netlist[i];
        const char* name = e.name.data();
        switch (e.name[0]) {
            case 'R':
            case 'I':
                logLine(log, "%s %d %d %g", name, e.a, e.b, e.value);
                break;
            case 'V':
                logLine(log, "%s %d %d %g", name, e.a, e.b, e.value);
                logLine(log, "Corrente jx: %d", e.x);
                break;
            case 'G':
                logLine(log, "%s %d %d %d %d %g", name, e.a, e.b, e.c, e.d, e.value);
                break;
            case 'E':
            case 'F':
                logLine(log, "%s %d %d %d %d %g", name, e.a, e.b, e.c, e.d, e.value);
                logLine(log, "Corrente jx: %d", e.x);
                break;
            case 'H':
                logLine(log, "%s %d %d %d %d %g", name, e.a, e.b, e.c, e.d, e.value);
                logLine(log, "Correntes jx e jy: %d, %d", e.x, e.y);
                break;
            case 'O':  // an op-amp has no current variable
                logLine(log, "%s %d %d %d %d", name, e.a, e.b, e.c, e.d);
                break;
        }
    }
}

}  // namespace

bool mergeIndices(VariableMap& map, int i, int j, OutputLog& log) {
    // 1. The two entries, smaller first.
    const int lo = std::min(map[i], map[j]);
    const int hi = std::max(map[i], map[j]);
    // 2. Already one row (or column): the circuit has no solution of this form.
    if (lo == hi) {
        logLine(log, "Circuito inv\xE1lido");
        return false;
    }
    // 3. hi joins lo; everything above hi moves down by one.
    for (int k = 1; k <= kMaxVariables; ++k) {
        if (map[k] == hi) map[k] = lo;
        if (map[k] > hi) --map[k];
    }
    return true;
}

bool contractAmplifier(AnalysisState& state, OutputLog& log, int a, int b, int c, int d) {
    logLine(log,
            "Sa\xED"
            "da: %d %d; entrada %d %d",
            a, b, c, d);
    const bool rows = mergeIndices(state.rowMap, a, b, log);
    if (state.record) recordContraction(*state.record, MapKind::row, a, b, rows);
    if (!rows) return false;
    const bool columns = mergeIndices(state.columnMap, c, d, log);
    if (state.record) recordContraction(*state.record, MapKind::column, c, d, columns);
    return columns;
}

bool checkVariableLimit(const AnalysisState& state, OutputLog& log) {
    if (state.variableCount <= kMaxVariables) return true;
    logLine(log, "As vari\xE1veis extra excederam o n\xFAmero de vari\xE1veis permitido (%d)",
            kMaxVariables);
    return false;
}

AnalysisStatus allocateCurrents(AnalysisState& state, OutputLog& log) {
    // 1-2. Before any contraction the system has one equation per node.
    logLine(log, "Amplificadores operacionais:");
    state.nodeCount = state.variableCount;
    state.equationCount = state.nodeCount;

    // 3. One pass: each source gets its currents and is contracted at once.
    for (int i = 1; i <= state.elementCount; ++i) {
        Element& e = state.netlist[i];
        bool valid = true;
        switch (e.name[0]) {
            case 'V':
            case 'E':
            case 'F':
                ++state.variableCount;
                if (!checkVariableLimit(state, log)) return AnalysisStatus::fatalNetlistError;
                nameCurrent(state, state.variableCount, "j", e);
                e.x = state.variableCount;
                valid = e.name[0] == 'F' ? contractAmplifier(state, log, e.x, 0, e.c, e.d)
                                         : contractAmplifier(state, log, e.a, e.b, 0, e.x);
                break;
            case 'H':
                state.variableCount += 2;
                if (!checkVariableLimit(state, log)) return AnalysisStatus::fatalNetlistError;
                nameCurrent(state, state.variableCount - 1, "jx", e);
                nameCurrent(state, state.variableCount, "jy", e);
                e.x = state.variableCount - 1;
                e.y = state.variableCount;
                valid = contractAmplifier(state, log, e.a, e.b, 0, e.y) &&
                        contractAmplifier(state, log, e.x, 0, e.c, e.d);
                break;
            case 'O':
                valid = contractAmplifier(state, log, e.a, e.b, e.c, e.d);
                --state.equationCount;
                break;
            default:  // R, G and I need no current
                break;
        }
        if (state.record) recordContractingElement(*state.record, e);
        if (!valid) return AnalysisStatus::fatalNetlistError;
    }

    // 4. The numbering: every variable with its column.
    logLine(log, "Vari\xE1veis internas: ");
    for (int k = 0; k <= state.variableCount; ++k)
        logLine(log, "%d -> %s (%d)", k, state.variableNames[k].data(), state.columnMap[k]);

    // 5-6. The netlist as the stamps will see it, and the size of the system.
    logInternalNetlist(state, log);
    logLine(log,
            "O circuito tem %d n\xF3s, %d vari\xE1veis, %d equa\xE7\xF5"
            "es e %d elementos",
            state.nodeCount, state.variableCount, state.equationCount, state.elementCount);
    return AnalysisStatus::completed;
}

}  // namespace zentrivox
