// Seeded random circuits that the engine accepts: every element kind, 2 to 60 named nodes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zentrivox::crosscheck {

struct CircuitElement {
    char kind = 'R';             // R, I, V, G, E, F, H or O
    std::string name;            // as written in the netlist (the first letter may be lower case)
    std::array<int, 4> nodes{};  // node1..node4 as indexes into RandomCircuit::nodeNames
    double value = 0;            // exactly the value the netlist text spells; unused by O
};

struct RandomCircuit {
    std::uint64_t seed = 0;
    std::vector<std::string> nodeNames;  // [0] is ground "0"; the rest are distinct node names
    std::vector<CircuitElement> elements;

    int nodeCount() const { return static_cast<int>(nodeNames.size()) - 1; }
};

// The same seed always gives the same circuit. Every node reaches ground through a tree of
// positive resistors; sources and op-amps are placed so that no contraction joins two entries
// already joined, and no loop of voltage constraints (V, E, H outputs, the controlling shorts of
// F and H, op-amp inputs) arises. Every op-amp gets a feedback resistor from its output to its
// input, and those two nodes carry no other voltage constraint. Node and current variables
// together stay within the engine's 100.
RandomCircuit generateCircuit(std::uint64_t seed);

// The netlist file: a title line, then one line per element.
std::string netlistText(const RandomCircuit& circuit);

}  // namespace zentrivox::crosscheck
