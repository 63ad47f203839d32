// A circuit as an ngspice deck with the op-amp kept ideal, and batch runs of ngspice on decks.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "random_circuit.hpp"

namespace zentrivox::crosscheck {

// The name ngspice knows node `index` by: ngspice folds case, so the engine's names (where "A"
// and "a" are two nodes) are replaced by their index.
std::string ngspiceNode(int index);

// The sense source ngspice reports the controlling current of F or H element `index` (0-based in
// circuit.elements) through; its current runs from node3 to node4, as the engine's does.
std::string ngspiceSenseSource(int index);

// `.op` deck of the circuit at tolerances far below the comparison's. F and H read their control
// current from a 0 V sense source; an op-amp is a 0 V source across its input that holds the
// input voltages equal, a current source of gain -1 that returns the current it draws, and a
// current source of gain 1 from node2 to node1 that carries it as the free output current.
std::string ngspiceDeck(const RandomCircuit& circuit);

struct NgspiceRun {
    bool started = false;                  // false when the program could not be run at all
    int exitStatus = -1;                   // -1 when it did not exit normally
    std::string output;                    // standard output and standard error together
    bool solved = false;                   // a binary raw file with one operating point was written
    std::map<std::string, double> values;  // "v(n3)", "i(vs2)" -> value, at full precision
};

// Runs `program -b -r RAW DECK` once per deck, `parallel` processes at a time, in a private
// temporary directory that is removed afterwards.
std::vector<NgspiceRun> runNgspice(const std::string& program,
                                   const std::vector<std::string>& decks, int parallel);

}  // namespace zentrivox::crosscheck
