// The element kinds of a netlist: one table of what each letter means, and the enum the phases
// switch over.
#pragma once

#include <array>
#include <cstddef>

namespace zentrivox {

// Every phase switches over this enum with no default, so a kind added here is named by the
// compiler in each switch that does not handle it yet.
enum class ElementKind : unsigned char {
    resistor,                  // R
    currentSource,             // I
    voltageSource,             // V
    voltageControlledCurrent,  // G
    voltageControlledVoltage,  // E
    currentControlledCurrent,  // F
    currentControlledVoltage,  // H
    opAmp,                     // O
};

struct ElementKindInfo {
    ElementKind kind;
    char letter;    // upper case, as the reader upper-cases it
    int nodes;      // node fields after the name
    bool hasValue;  // a value after the nodes
    int currents;   // current variables it adds (V, E, F: jNAME; H: jxNAME and jyNAME)
};

inline constexpr std::array<ElementKindInfo, 8> kElementKinds = {{
    {ElementKind::resistor, 'R', 2, true, 0},
    {ElementKind::currentSource, 'I', 2, true, 0},
    {ElementKind::voltageSource, 'V', 2, true, 1},
    {ElementKind::voltageControlledCurrent, 'G', 4, true, 0},
    {ElementKind::voltageControlledVoltage, 'E', 4, true, 1},
    {ElementKind::currentControlledCurrent, 'F', 4, true, 1},
    {ElementKind::currentControlledVoltage, 'H', 4, true, 2},
    {ElementKind::opAmp, 'O', 4, false, 0},
}};

// The kind a (upper-case) letter names; nothing for any other character.
constexpr const ElementKindInfo* findElementKind(char letter) {
    for (const ElementKindInfo& info : kElementKinds)
        if (info.letter == letter) return &info;
    return nullptr;
}

constexpr const ElementKindInfo& infoOf(ElementKind kind) {
    return kElementKinds[static_cast<std::size_t>(kind)];
}

// The table is in the enum's order, so infoOf can index it.
static_assert([] {
    for (std::size_t k = 0; k < kElementKinds.size(); ++k)
        if (static_cast<std::size_t>(kElementKinds[k].kind) != k) return false;
    return true;
}());

}  // namespace zentrivox
