// A third opinion for the cross-check: the circuit's full nodal system solved in long double.
#pragma once

#include <vector>

#include "random_circuit.hpp"

namespace zentrivox::crosscheck {

struct ReferenceSolution {
    // Smallest over largest pivot of a fully pivoted elimination of the row-equilibrated
    // system: near the unit roundoff of long double (1e-19) the system is singular; below about
    // 1e-10 double arithmetic cannot be trusted to 1e-6 by either simulator.
    long double pivotRatio = 0;
    std::vector<long double> voltages;  // [0] ground; valid when pivotRatio > 0
    // Per element of the circuit: the current of the controlling short of an F or H, from
    // node3 to node4; 0 for other kinds.
    std::vector<long double> controlCurrents;
};

// Plain modified nodal analysis, independent of both the engine's compact system and ngspice's:
// one unknown per node and per branch current of V, E, H and every controlling short, and one
// for each op-amp's output current, whose input pair gets the equation v3 = v4.
ReferenceSolution solveReference(const RandomCircuit& circuit);

}  // namespace zentrivox::crosscheck
