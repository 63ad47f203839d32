// The one record of analysis state: element table, variable names, row and column maps, system.
#pragma once

#include <array>
#include <cstddef>

#include "floating_point.hpp"

namespace zentrivox {

struct AnalysisRecord;

inline constexpr int kMaxElements = 500;
inline constexpr int kMaxVariables = 100;          // nodes and current variables together
inline constexpr int kMaxNameLength = 10;          // element and node names as read
inline constexpr int kMaxVariableNameLength = 12;  // "jx" or "jy" before a 10-character name
inline constexpr int kLinePieceLength = 79;        // the reader takes lines in pieces of this size

using Name = std::array<char, kMaxNameLength + 1>;
using VariableName = std::array<char, kMaxVariableNameLength + 1>;

// One netlist element. Indexes name variables: 0 is ground.
struct Element {
    Name name{};       // first character is the kind letter, upper case
    double value = 0;  // unused by op-amps
    int a = 0, b = 0;  // first and second node
    int c = 0, d = 0;  // third and fourth node (controlled sources, op-amps)
    int x = 0;         // current variable of V, E, F; first current of H
    int y = 0;         // second current of H
};

using VariableMap = std::array<int, kMaxVariables + 1>;

// Fixed capacity, allocated once and reused by every analysis: an analysis allocates nothing here.
struct AnalysisState {
    std::array<Element, kMaxElements + 1> netlist{};  // 1..elementCount, entry 0 unused
    int elementCount = 0;
    std::array<VariableName, kMaxVariables + 1> variableNames{};  // 0 is ground "0"
    int variableCount = 0;    // last variable index allocated so far
    int nodeCount = 0;        // non-ground nodes
    int equationCount = 0;    // size of the compact system
    VariableMap rowMap{};     // variable index -> system row (0 is ground)
    VariableMap columnMap{};  // variable index -> system column (0 is ground)
    // Rows and columns 1..equationCount hold the coefficients, column equationCount+1 the
    // right-hand side; row 0 and column 0 collect what belongs to ground.
    std::array<std::array<double, kMaxVariables + 2>, kMaxVariables + 1> systemMatrix{};
    // The first floating-point fault of the current analysis's arithmetic.
    FloatingPointGuard arithmetic;
    // The record the phases fill, while an analysis that asked for one runs; null otherwise.
    AnalysisRecord* record = nullptr;
};

// What the open command does before choosing a file: identity maps, no elements, no variables.
void resetForNewAnalysis(AnalysisState& state);

}  // namespace zentrivox
