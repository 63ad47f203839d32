// The engine's node voltages against ngspice's, on small circuits of each kind and random ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "linear_solver.hpp"
#include "log_capture.hpp"
#include "ngspice_run.hpp"
#include "random_circuit.hpp"
#include "reference_solution.hpp"

namespace zentrivox::crosscheck {
namespace {

constexpr double kRelativeTolerance = 1e-6;
constexpr double kNearZeroTolerance = 1e-9;  // times the circuit's largest value
// A floor under "the largest value": a circuit whose sources cancel out everywhere has only
// rounding noise (1e-17 in ngspice against an exact 0 in the engine) to scale by.
constexpr double kSmallestScale = 1e-6;
// Below this pivot ratio of the full system (see ReferenceSolution) more than half of double's
// digits go to rounding: the matrix is near singular, and neither simulator can promise 1e-6.
constexpr long double kNearSingular = 1e-8L;
constexpr int kRandomCircuits = 400;

// One "Tensão" or "Corrente" line of the report, with the full-precision value behind it.
struct ReportedVariable {
    std::string name;
    int column = 0;
    bool computed = false;
    double value = 0;
};

struct EngineRun {
    AnalysisOutcome outcome;
    std::vector<std::string> log;  // Windows-1252
    std::vector<ReportedVariable> voltages, currents;
    std::vector<std::string> faults;  // report lines that do not match the solved system
    double failingPivot = 0;          // after "Sistema singular": the pivot that was too small
};

// Runs the engine and reads its report. The report prints %g (six digits), too few for the
// comparison, so each printed value is matched against the solved system it came from, and the
// system's value is the one compared.
EngineRun runEngine(const RandomCircuit& circuit) {
    auto state = std::make_unique<AnalysisState>();
    test::CapturingLog log;
    EngineRun run;
    run.outcome = test::analyseOn(*state, log, netlistText(circuit), false);
    run.log = log.lines;
    if (run.outcome.status == AnalysisStatus::singularSystem) {
        // Earlier pivots stay on the diagonal, and the failing pivot's row has already been
        // brought up: the first diagonal entry below the threshold is the pivot that failed.
        for (int i = 1; i <= state->equationCount; ++i) {
            const double pivot =
                state->systemMatrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)];
            if (!(std::fabs(pivot) >= kSingularityThreshold)) {
                run.failingPivot = pivot;
                break;
            }
        }
    }
    if (run.outcome.status != AnalysisStatus::completed) return run;

    const auto solution = std::find(log.lines.begin(), log.lines.end(), "Solu\xE7\xE3o:");
    if (solution == log.lines.end()) {
        run.faults.push_back("no report");
        return run;
    }
    for (auto line = solution + 1; line != log.lines.end(); ++line) {
        const bool voltage = line->rfind("Tens\xE3o ", 0) == 0;
        const bool current = line->rfind("Corrente ", 0) == 0;
        const std::size_t open = line->find(" (");
        const std::size_t close = line->find("): ");
        if ((!voltage && !current) || open == std::string::npos || close == std::string::npos) {
            run.faults.push_back("unexpected report line: " + *line);
            continue;
        }
        ReportedVariable variable;
        const std::size_t nameStart = line->find(' ') + 1;
        variable.name = line->substr(nameStart, open - nameStart);
        variable.column = std::atoi(line->c_str() + open + 2);
        const std::string shown = line->substr(close + 3);
        variable.computed = shown != "n\xE3o calculada";
        if (variable.computed) {
            const int columns = state->equationCount + 1;
            if (variable.column < 1 || variable.column > state->equationCount) {
                run.faults.push_back("column out of range: " + *line);
                continue;
            }
            variable.value = state->systemMatrix[static_cast<std::size_t>(variable.column)]
                                                [static_cast<std::size_t>(columns)];
            char expected[40];
            std::snprintf(expected, sizeof expected, "%g", variable.value);
            if (shown != expected)
                run.faults.push_back("printed " + shown + ", solved " + expected + ": " + *line);
        } else if (variable.column != 0) {
            run.faults.push_back("not computed but has a column: " + *line);
        }
        (voltage ? run.voltages : run.currents).push_back(variable);
    }
    return run;
}

struct Comparison {
    double widening = 1;  // the tolerances are multiplied by this for a near-singular circuit
    std::vector<std::string> faults;
    std::vector<std::string> ngspiceFaults;  // ngspice off, the engine on the long double value
    int compared = 0;                        // values checked against ngspice
    double worstRatio = 0;     // largest disagreement with ngspice, as a fraction of tolerance
    double worstRelative = 0;  // largest relative disagreement of a value not near zero
    // Largest relative distance of each side's values from the long double solution, over the
    // values not near zero: who is nearer the truth.
    double engineError = 0, ngspiceError = 0;
};

double tolerance(double target, double scale) {
    return std::max(kRelativeTolerance * std::fabs(target), kNearZeroTolerance * scale);
}

// Checks one value; `scale` is the largest of its kind in the circuit. Where the engine and
// ngspice disagree, the long double solution (when there is one) says whose value is wrong.
void compareValue(Comparison& result, const std::string& what, double engine, double ngspice,
                  double scale, const long double* truth = nullptr) {
    const double difference = std::fabs(engine - ngspice);
    const double ratio = difference == 0 ? 0 : difference / tolerance(ngspice, scale);
    ++result.compared;
    if (truth && std::fabs(*truth) > 1e-3L * scale) {
        result.engineError =
            std::max(result.engineError,
                     static_cast<double>(std::fabs(engine - *truth) / std::fabs(*truth)));
        result.ngspiceError =
            std::max(result.ngspiceError,
                     static_cast<double>(std::fabs(ngspice - *truth) / std::fabs(*truth)));
    }
    if (ratio <= result.widening) {
        result.worstRatio = std::max(result.worstRatio, ratio);
        if (std::fabs(ngspice) > 1e-3 * scale)
            result.worstRelative = std::max(result.worstRelative, difference / std::fabs(ngspice));
        return;
    }
    std::ostringstream text;
    text.precision(17);
    text << what << ": engine " << engine << ", ngspice " << ngspice;
    if (truth) text << ", long double " << static_cast<double>(*truth);
    const bool engineRight =
        truth && std::fabs(engine - *truth) <=
                     result.widening * tolerance(static_cast<double>(*truth), scale);
    (engineRight ? result.ngspiceFaults : result.faults).push_back(text.str());
}

double largestMagnitude(const NgspiceRun& run, const std::string& prefix) {
    double largest = kSmallestScale;
    for (const auto& [name, value] : run.values)
        if (name.rfind(prefix, 0) == 0) largest = std::max(largest, std::fabs(value));
    return largest;
}

// Every node of the circuit is in the report once, in order of first appearance; computed
// voltages match ngspice's, and those reported as not computed (joined to ground's column by a
// short or an op-amp input) are zero in ngspice too. The controlling currents of F and H, which
// the report also computes, are compared the same way.
Comparison compareWithNgspice(const RandomCircuit& circuit, const EngineRun& engine,
                              const NgspiceRun& ngspice,
                              const ReferenceSolution* reference = nullptr, double widening = 1) {
    Comparison result;
    result.widening = widening;
    std::vector<int> firstAppearance;
    for (const CircuitElement& e : circuit.elements) {
        const int fields = e.kind == 'R' || e.kind == 'I' || e.kind == 'V' ? 2 : 4;
        for (int i = 0; i < fields; ++i)
            if (e.nodes[i] != 0 && std::find(firstAppearance.begin(), firstAppearance.end(),
                                             e.nodes[i]) == firstAppearance.end())
                firstAppearance.push_back(e.nodes[i]);
    }
    if (firstAppearance.size() != engine.voltages.size()) {
        result.faults.push_back("report lists " + std::to_string(engine.voltages.size()) +
                                " nodes, the circuit has " +
                                std::to_string(firstAppearance.size()));
        return result;
    }

    const double largestVoltage = largestMagnitude(ngspice, "v(");
    for (std::size_t k = 0; k < firstAppearance.size(); ++k) {
        const ReportedVariable& reported = engine.voltages[k];
        const int node = firstAppearance[k];
        const std::string& name = circuit.nodeNames[static_cast<std::size_t>(node)];
        if (reported.name != name) {
            result.faults.push_back("report line " + std::to_string(k + 1) + " is node " +
                                    reported.name + ", expected " + name);
            continue;
        }
        const auto found = ngspice.values.find("v(" + ngspiceNode(node) + ")");
        if (found == ngspice.values.end()) {
            result.faults.push_back("ngspice has no voltage for node " + name);
            continue;
        }
        const double engineValue = reported.computed ? reported.value : 0.0;
        const long double* truth = reference && !reference->voltages.empty()
                                       ? &reference->voltages[static_cast<std::size_t>(node)]
                                       : nullptr;
        compareValue(result, "voltage of " + name, engineValue, found->second, largestVoltage,
                     truth);
    }

    const double largestCurrent = largestMagnitude(ngspice, "i(");
    std::map<std::string, std::size_t> elementOf;  // engine current name -> element index
    for (std::size_t i = 0; i < circuit.elements.size(); ++i) {
        const CircuitElement& e = circuit.elements[i];
        if (e.kind != 'F' && e.kind != 'H') continue;
        std::string name = e.name;
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        elementOf[(e.kind == 'F' ? "j" : "jx") + name] = i;
    }
    for (const ReportedVariable& reported : engine.currents) {
        if (!reported.computed) continue;  // V and E currents, the second current of H
        const auto element = elementOf.find(reported.name);
        if (element == elementOf.end()) {
            result.faults.push_back("computed current of no F or H: " + reported.name);
            continue;
        }
        const std::string vector =
            "i(" + ngspiceSenseSource(static_cast<int>(element->second)) + ")";
        const auto found = ngspice.values.find(vector);
        if (found == ngspice.values.end()) {
            result.faults.push_back("ngspice has no " + vector);
            continue;
        }
        const long double* truth = reference && !reference->controlCurrents.empty()
                                       ? &reference->controlCurrents[element->second]
                                       : nullptr;
        compareValue(result, "current " + reported.name, reported.value, found->second,
                     largestCurrent, truth);
    }
    return result;
}

std::string describe(const RandomCircuit& circuit, const EngineRun& engine,
                     const NgspiceRun& ngspice, const std::vector<std::string>& faults) {
    std::string text = "seed " + std::to_string(circuit.seed) + "\n";
    for (const std::string& fault : faults)
        text += "  " + fault + "\n";
    text += "netlist:\n" + netlistText(circuit) + "engine log tail:\n";
    const std::size_t from = engine.log.size() > 8 ? engine.log.size() - 8 : 0;
    for (std::size_t i = from; i < engine.log.size(); ++i)
        text += "  " + engine.log[i] + "\n";
    text += "ngspice (exit " + std::to_string(ngspice.exitStatus) + "):\n" + ngspice.output;
    return text;
}

int parallelRuns() {
    return static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
}

// Lines of ngspice's output that show it could not solve the matrix as it stands.
std::string singularityEvidence(const NgspiceRun& run) {
    std::string evidence;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string lower = [&] {
            std::string s = line;
            for (char& ch : s)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            return s;
        }();
        if (lower.find("singular") != std::string::npos ||
            lower.find("gmin stepping") != std::string::npos ||
            lower.find("source stepping") != std::string::npos ||
            lower.find("error") != std::string::npos) {
            if (evidence.find(line) == std::string::npos) evidence += line + "; ";
        }
    }
    if (run.exitStatus != 0) evidence += "exit status " + std::to_string(run.exitStatus);
    return evidence;
}

// Largest relative distance of ngspice's node voltages from the long double solution, over the
// voltages not near zero.
double distanceFromReference(const RandomCircuit& circuit, const NgspiceRun& ngspice,
                             const ReferenceSolution& reference) {
    if (!ngspice.solved || reference.voltages.empty()) return INFINITY;
    const double scale = largestMagnitude(ngspice, "v(");
    double distance = 0;
    for (int node = 1; node <= circuit.nodeCount(); ++node) {
        const auto found = ngspice.values.find("v(" + ngspiceNode(node) + ")");
        if (found == ngspice.values.end()) return INFINITY;
        const long double truth = reference.voltages[static_cast<std::size_t>(node)];
        if (std::fabs(truth) > 1e-3L * scale)
            distance = std::max(
                distance, static_cast<double>(std::fabs(found->second - truth) / std::fabs(truth)));
    }
    return distance;
}

RandomCircuit handMade(std::vector<std::string> nodes, std::vector<CircuitElement> elements) {
    RandomCircuit circuit;
    circuit.nodeNames = {"0"};
    circuit.nodeNames.insert(circuit.nodeNames.end(), nodes.begin(), nodes.end());
    circuit.elements = std::move(elements);
    return circuit;
}

// Each kind in a circuit small enough to solve by hand, so that a sign slip in the deck
// translation (or in the long double solution) shows up against the hand value, apart from any
// fault of the engine.
TEST(CrossCheckTest, EachKindMatchesTheHandSolutionOnBothSides) {
    struct Case {
        const char* what;
        RandomCircuit circuit;
        int node;  // index into nodeNames
        double expected;
    };
    const std::vector<Case> cases = {
        {"I pushes its current out at node2",
         handMade({"1"}, {{'I', "I1", {0, 1}, 2}, {'R', "R1", {1, 0}, 3}}), 1, 6},
        {"V sets node1 minus node2",
         handMade({"1", "2"},
                  {{'V', "V1", {1, 2}, 3}, {'R', "R1", {1, 0}, 1}, {'R', "R2", {2, 0}, 1}}),
         2, -1.5},
        {"G drives value times (node3 - node4) from node1 to node2",
         handMade({"1", "2"}, {{'V', "V1", {1, 0}, 1},
                               {'R', "R1", {1, 0}, 1},
                               {'G', "G1", {0, 2, 1, 0}, 2},
                               {'R', "R2", {2, 0}, 5}}),
         2, 10},
        {"E sets node1 - node2 to gain times (node3 - node4)",
         handMade({"1", "2"},
                  {{'V', "V1", {1, 0}, 2}, {'E', "E1", {2, 0, 1, 0}, 3}, {'R', "R2", {2, 0}, 1}}),
         2, 6},
        {"F copies the short's current from node3 to node4",
         handMade({"1", "2", "3"}, {{'V', "V1", {1, 0}, 1},
                                    {'R', "R1", {1, 2}, 1},
                                    {'F', "F1", {0, 3, 2, 0}, 4},
                                    {'R', "R2", {3, 0}, 1}}),
         3, 4},
        {"H sets node1 - node2 to transresistance times the short's current",
         handMade({"1", "2", "3"}, {{'V', "V1", {1, 0}, 1},
                                    {'R', "R1", {1, 2}, 1},
                                    {'H', "H1", {3, 0, 2, 0}, 5},
                                    {'R', "R2", {3, 0}, 1}}),
         3, 5},
        {"op-amp as inverting amplifier",
         handMade({"1", "2", "3"}, {{'V', "V1", {1, 0}, 1},
                                    {'R', "R1", {1, 2}, 1000},
                                    {'R', "R2", {2, 3}, 10000},
                                    {'O', "O1", {3, 0, 0, 2}, 0}}),
         3, -10},
        {"op-amp as non-inverting amplifier, input pair node3 to node4",
         handMade({"in", "out", "m"}, {{'V', "V1", {1, 0}, 2},
                                       {'O', "O1", {2, 0, 1, 3}, 0},
                                       {'R', "Rf", {2, 3}, 3000},
                                       {'R', "Rg", {3, 0}, 1000}}),
         2, 8},
    };
    std::vector<std::string> decks;
    for (const Case& c : cases)
        decks.push_back(ngspiceDeck(c.circuit));
    const std::vector<NgspiceRun> runs = runNgspice(ZENTRIVOX_NGSPICE, decks, parallelRuns());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(runs[i].started) << "cannot run " << ZENTRIVOX_NGSPICE;
        ASSERT_TRUE(runs[i].solved) << runs[i].output;
        const std::string vector = "v(" + ngspiceNode(c.node) + ")";
        ASSERT_TRUE(runs[i].values.count(vector)) << runs[i].output;
        EXPECT_NEAR(runs[i].values.at(vector), c.expected, 1e-9 * std::fabs(c.expected));

        const EngineRun engine = runEngine(c.circuit);
        ASSERT_EQ(engine.outcome.status, AnalysisStatus::completed);
        EXPECT_TRUE(engine.faults.empty()) << engine.faults.front();
        const std::string& name = c.circuit.nodeNames[static_cast<std::size_t>(c.node)];
        const auto reported =
            std::find_if(engine.voltages.begin(), engine.voltages.end(),
                         [&](const ReportedVariable& v) { return v.name == name; });
        ASSERT_NE(reported, engine.voltages.end());
        ASSERT_TRUE(reported->computed);
        EXPECT_NEAR(reported->value, c.expected, 1e-12 * std::fabs(c.expected));

        const ReferenceSolution reference = solveReference(c.circuit);
        ASSERT_FALSE(reference.voltages.empty());
        EXPECT_NEAR(static_cast<double>(reference.voltages[static_cast<std::size_t>(c.node)]),
                    c.expected, 1e-12 * std::fabs(c.expected));

        const Comparison comparison = compareWithNgspice(c.circuit, engine, runs[i]);
        EXPECT_TRUE(comparison.faults.empty())
            << describe(c.circuit, engine, runs[i], comparison.faults);
    }
}

// The cross-check proper: a few hundred seeded random circuits, every value the report computes
// compared with ngspice's. A circuit the engine calls singular must be one ngspice cannot solve
// cleanly either; such circuits are listed in the test's output.
TEST(CrossCheckTest, RandomCircuitsAgreeWithNgspice) {
    std::vector<RandomCircuit> circuits;
    std::vector<std::string> decks;
    for (int seed = 1; seed <= kRandomCircuits; ++seed) {
        circuits.push_back(generateCircuit(static_cast<std::uint64_t>(seed)));
        decks.push_back(ngspiceDeck(circuits.back()));
    }
    const std::vector<NgspiceRun> runs = runNgspice(ZENTRIVOX_NGSPICE, decks, parallelRuns());
    ASSERT_TRUE(std::all_of(runs.begin(), runs.end(), [](const auto& r) { return r.started; }))
        << "cannot run " << ZENTRIVOX_NGSPICE << ": the cross-check needs ngspice";

    int checked = 0, nearSingular = 0, values = 0, fewestNodes = 100, mostNodes = 0;
    double worstRatio = 0, worstRelative = 0, worstNearSingular = 0;
    double worstEngineError = 0, worstNgspiceError = 0;
    std::uint64_t worstSeed = 0;
    std::set<char> kinds;
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < circuits.size(); ++i) {
        const RandomCircuit& circuit = circuits[i];
        fewestNodes = std::min(fewestNodes, circuit.nodeCount());
        mostNodes = std::max(mostNodes, circuit.nodeCount());
        for (const CircuitElement& e : circuit.elements)
            kinds.insert(e.kind);

        const EngineRun engine = runEngine(circuit);
        const NgspiceRun& ngspice = runs[i];
        const ReferenceSolution reference = solveReference(circuit);
        const bool nearlySingular = reference.pivotRatio < kNearSingular;
        std::ostringstream pivotRatio;
        pivotRatio.precision(3);
        pivotRatio << static_cast<double>(reference.pivotRatio);
        const std::string seed = "seed " + std::to_string(circuit.seed) + " (" +
                                 std::to_string(circuit.nodeCount()) + " nodes, pivot ratio " +
                                 pivotRatio.str() + ")";
        if (engine.outcome.status == AnalysisStatus::singularSystem) {
            std::ostringstream note;
            note.precision(3);
            note << "singular: " << seed << ", engine pivot " << engine.failingPivot
                 << ": ngspice ";
            const std::string evidence = singularityEvidence(ngspice);
            const double ngspiceOff = distanceFromReference(circuit, ngspice, reference);
            bool explained = !evidence.empty();
            if (explained) {
                note << evidence;
            } else if (nearlySingular) {
                explained = true;
                note << "solved it without a warning; the full matrix is near singular";
            } else if (std::fabs(engine.failingPivot) >= 1e-3 * kSingularityThreshold &&
                       ngspiceOff <= kRelativeTolerance) {
                // The engine's threshold is absolute: a real pivot just under it on a circuit
                // of large resistances and gains is the threshold's doing, not a lost equation.
                explained = true;
                note << "solved it, " << ngspiceOff << " from the long double solution: "
                     << "singular only by the engine's fixed pivot threshold";
            }
            EXPECT_TRUE(explained) << "singular for the engine only\n"
                                   << describe(circuit, engine, ngspice, {});
            notes.push_back(note.str());
            continue;
        }
        ASSERT_EQ(engine.outcome.status, AnalysisStatus::completed)
            << describe(circuit, engine, ngspice, {"the engine did not complete"});
        std::vector<std::string> faults = engine.faults;
        if (!ngspice.solved || ngspice.exitStatus != 0) {
            faults.push_back("ngspice did not solve it");
        } else {
            // Rounding alone costs about 1e-16 / pivot ratio: a near-singular circuit is held
            // to that instead of 1e-6, which still catches any real fault.
            const double widening =
                nearlySingular ? static_cast<double>(kNearSingular / reference.pivotRatio) : 1;
            const Comparison comparison =
                compareWithNgspice(circuit, engine, ngspice, &reference, widening);
            faults.insert(faults.end(), comparison.faults.begin(), comparison.faults.end());
            for (const std::string& off : comparison.ngspiceFaults)
                notes.push_back("ngspice off: " + seed + ": " + off);
            values += comparison.compared;
            if (nearlySingular) {
                ++nearSingular;
                worstNearSingular = std::max(worstNearSingular, comparison.worstRelative);
                if (comparison.worstRatio > 1) {
                    std::ostringstream note;
                    note << "near singular: " << seed << ": disagree by "
                         << comparison.worstRelative << "; from the long double solution: engine "
                         << comparison.engineError << ", ngspice " << comparison.ngspiceError;
                    notes.push_back(note.str());
                }
            } else {
                // The long double solution that tells near-singular circuits apart, and judges
                // disagreements, must itself agree with ngspice where both are trustworthy.
                EXPECT_LE(comparison.ngspiceError, kRelativeTolerance)
                    << describe(circuit, engine, ngspice, {"ngspice against long double"});
                worstEngineError = std::max(worstEngineError, comparison.engineError);
                worstNgspiceError = std::max(worstNgspiceError, comparison.ngspiceError);
                if (comparison.worstRatio > worstRatio) worstSeed = circuit.seed;
                worstRatio = std::max(worstRatio, comparison.worstRatio);
                worstRelative = std::max(worstRelative, comparison.worstRelative);
            }
        }
        EXPECT_TRUE(faults.empty()) << describe(circuit, engine, ngspice, faults);
        ++checked;
    }

    std::cout << "cross-checked " << checked << " of " << circuits.size() << " circuits, " << values
              << " values. Well conditioned: " << checked - nearSingular
              << ", largest disagreement " << worstRatio << " of the tolerance (seed " << worstSeed
              << "), largest relative " << worstRelative << "; from the long double solution: "
              << "engine " << worstEngineError << ", ngspice " << worstNgspiceError
              << ". Near singular: " << nearSingular << ", largest relative " << worstNearSingular
              << ".\n";
    for (const std::string& line : notes)
        std::cout << line << "\n";

    // The generator must keep covering what the cross-check claims to cover.
    EXPECT_EQ(kinds, (std::set<char>{'R', 'I', 'V', 'G', 'E', 'F', 'H', 'O'}));
    EXPECT_LE(fewestNodes, 3);
    EXPECT_GE(mostNodes, 58);
    EXPECT_GE(checked, kRandomCircuits * 9 / 10);
}

}  // namespace
}  // namespace zentrivox::crosscheck
