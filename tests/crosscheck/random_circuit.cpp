// Seeded random circuits the engine accepts, and their netlist text.
#include "random_circuit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <set>

namespace zentrivox::crosscheck {
namespace {

// Joined sets of node indexes; 0 is ground.
class DisjointSets {
  public:
    explicit DisjointSets(int size) : parent_(static_cast<std::size_t>(size)) {
        std::iota(parent_.begin(), parent_.end(), 0);
    }
    int find(int i) {
        while (parent_[static_cast<std::size_t>(i)] != i)
            i = parent_[static_cast<std::size_t>(i)] =
                parent_[static_cast<std::size_t>(parent_[static_cast<std::size_t>(i)])];
        return i;
    }
    bool joined(int i, int j) { return find(i) == find(j); }
    void join(int i, int j) { parent_[static_cast<std::size_t>(find(i))] = find(j); }

  private:
    std::vector<int> parent_;
};

// Words a user might give nodes, including names that look like ground but are not ("00",
// "gnd"), names that differ only in case, a Windows-1252 letter and one of 10 characters.
// clang-format off
constexpr const char* kWords[] = {
    "in", "out", "Out", "vcc", "Vcc", "VCC", "a", "A", "b", "B", "base", "emit", "col", "gnd",
    "GND", "00", "x", "y", "mid", "top", "bot", "ref", "fb", "sense", "N1", "n1", "load",
    "sa\xED" "da", "ent", "abcdefghij",
};
// clang-format on
constexpr int kWordCount = static_cast<int>(std::size(kWords));

class Generator {
  public:
    explicit Generator(std::uint64_t seed) : random_(seed) { circuit_.seed = seed; }

    RandomCircuit run() {
        const int nodes = uniformInt(2, 60);
        nameNodes(nodes);
        rows_ = DisjointSets(nodes + 1);
        voltages_ = DisjointSets(nodes + 1);
        currentsLeft_ = 100 - nodes;
        touched_.assign(static_cast<std::size_t>(nodes + 1), false);
        reserved_.assign(static_cast<std::size_t>(nodes + 1), false);

        // A spanning tree of positive resistors to ground, over the nodes in random order.
        std::vector<int> order(static_cast<std::size_t>(nodes));
        std::iota(order.begin(), order.end(), 1);
        std::shuffle(order.begin(), order.end(), random_);
        for (std::size_t i = 0; i < order.size(); ++i) {
            const int parent =
                i == 0 || chance(0.25)
                    ? 0
                    : order[static_cast<std::size_t>(uniformInt(0, static_cast<int>(i) - 1))];
            add('R', {order[i], parent, 0, 0}, resistance(false));
        }

        const int extras = uniformInt(nodes / 2, 2 * nodes + 4);
        for (int n = 0; n < extras; ++n)
            addExtra(kKinds[uniformInt(0, 7)]);

        std::shuffle(circuit_.elements.begin(), circuit_.elements.end(), random_);
        return std::move(circuit_);
    }

  private:
    static constexpr char kKinds[] = {'R', 'I', 'V', 'G', 'E', 'F', 'H', 'O'};

    int uniformInt(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }

    // A magnitude spread evenly over the decades from `low` to `high`, with a random sign when
    // `mixedSign`, rounded to the 12 digits the netlist carries so both simulators read the same.
    double value(double low, double high, bool mixedSign) {
        const double exponent =
            std::uniform_real_distribution<double>(std::log10(low), std::log10(high))(random_);
        double v = std::pow(10.0, exponent);
        if (mixedSign && chance(0.5)) v = -v;
        char text[32];
        std::snprintf(text, sizeof text, "%.12g", v);
        return std::strtod(text, nullptr);
    }
    // Tree resistors are positive; of the others, about one in seven is negative.
    double resistance(bool mixedSign) { return value(1e-3, 1e6, mixedSign && chance(0.3)); }

    int anyNode() { return chance(0.2) ? 0 : uniformInt(1, circuit_.nodeCount()); }
    int nonGround() { return uniformInt(1, circuit_.nodeCount()); }

    void nameNodes(int nodes) {
        std::set<std::string> used{"0"};
        circuit_.nodeNames.push_back("0");
        while (circuit_.nodeCount() < nodes) {
            std::string name;
            switch (uniformInt(0, 2)) {
                case 0:
                    name = std::to_string(uniformInt(1, 999));
                    break;
                case 1:
                    name = kWords[uniformInt(0, kWordCount - 1)];
                    break;
                default:
                    name = std::string(kWords[uniformInt(0, kWordCount - 1)]) +
                           std::to_string(uniformInt(0, 99));
            }
            if (name.size() > 10) name.resize(10);
            if (used.insert(name).second) circuit_.nodeNames.push_back(name);
        }
    }

    void add(char kind, std::array<int, 4> nodes, double v) {
        std::string name(1, chance(0.15) ? static_cast<char>(kind - 'A' + 'a') : kind);
        name += std::to_string(++elementNumber_);
        if (chance(0.1)) name += "_long_name";
        if (name.size() > 10) name.resize(10);
        circuit_.elements.push_back(CircuitElement{kind, name, nodes, v});
    }

    // A voltage-constraining branch (V, E, H output): its rows merge, and it must not close a
    // loop of voltage constraints.
    bool canConstrainVoltage(int a, int b) {
        return open(a) && open(b) && !rows_.joined(a, b) && !voltages_.joined(a, b);
    }
    void constrainVoltage(int a, int b) {
        rows_.join(a, b);
        voltages_.join(a, b);
        touched_[a] = touched_[b] = true;
    }
    // A controlling short: it joins columns, and closes no loop of voltage constraints.
    bool canShort(int c, int d) { return open(c) && open(d) && !voltages_.joined(c, d); }
    void addShort(int c, int d) {
        voltages_.join(c, d);
        touched_[c] = touched_[d] = true;
    }
    // Whether a voltage constraint may use the node: ground always, an op-amp's own nodes never.
    bool open(int node) const { return !reserved_[node]; }

    void addExtra(char kind) {
        const bool needsCurrent = kind == 'V' || kind == 'E' || kind == 'F' || kind == 'H';
        if (needsCurrent && currentsLeft_ < (kind == 'H' ? 2 : 1)) kind = 'G';
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int a = anyNode(), b = anyNode(), c = anyNode(), d = anyNode();
            switch (kind) {
                case 'R':
                    if (a == b) continue;
                    add('R', {a, b, 0, 0}, resistance(true));
                    return;
                case 'I':
                    if (a == b) continue;
                    add('I', {a, b, 0, 0}, value(1e-6, 10, true));
                    return;
                case 'G':
                    if (a == b || c == d) continue;
                    add('G', {a, b, c, d}, value(1e-6, 0.1, true));
                    return;
                case 'V':
                    if (!canConstrainVoltage(a, b)) continue;
                    constrainVoltage(a, b);
                    add('V', {a, b, 0, 0}, value(1e-3, 1e3, true));
                    currentsLeft_ -= 1;
                    return;
                case 'E':
                    if (c == d || !canConstrainVoltage(a, b)) continue;
                    constrainVoltage(a, b);
                    add('E', {a, b, c, d}, value(1e-2, 10, true));
                    currentsLeft_ -= 1;
                    return;
                case 'F':
                    if (a == b || !canShort(c, d)) continue;
                    addShort(c, d);
                    add('F', {a, b, c, d}, value(1e-2, 10, true));
                    currentsLeft_ -= 1;
                    return;
                case 'H': {
                    // The output joins a with b first, so the short must stay free after that.
                    const bool shortClosesLoop =
                        voltages_.joined(c, d) ||
                        (voltages_.joined(c, a) && voltages_.joined(d, b)) ||
                        (voltages_.joined(c, b) && voltages_.joined(d, a));
                    if (!canConstrainVoltage(a, b) || !canShort(c, d) || shortClosesLoop) continue;
                    constrainVoltage(a, b);
                    addShort(c, d);
                    add('H', {a, b, c, d}, value(1e-1, 1e4, true));
                    currentsLeft_ -= 2;
                    return;
                }
                case 'O': {
                    // Output a against ground (or a node b), input c against d, with a feedback
                    // resistor from a to c. a and c are nodes no voltage constraint has touched
                    // and none will: the input row then belongs to this op-amp's feedback alone,
                    // which keeps the circuit solvable whatever else is attached.
                    const int out = nonGround(), in = nonGround();
                    const int outRef = chance(0.7) ? 0 : nonGround();
                    const int inRef = chance(0.5) ? 0 : nonGround();
                    if (out == in || touched_[out] || touched_[in] || !open(outRef) ||
                        !open(inRef) || outRef == in || outRef == inRef || inRef == in ||
                        inRef == out || rows_.joined(out, outRef))
                        continue;
                    rows_.join(out, outRef);
                    voltages_.join(in, inRef);
                    touched_[out] = touched_[in] = touched_[outRef] = touched_[inRef] = true;
                    reserved_[out] = reserved_[in] = true;
                    add('O', {out, outRef, in, inRef}, 0);
                    add('R', {out, in, 0, 0}, resistance(false));
                    // A node of the pair hung only on its partner would leave a node equation
                    // with nothing in it; its own path to ground keeps the equations apart.
                    if (outRef != 0) add('R', {outRef, 0, 0, 0}, resistance(false));
                    if (inRef != 0) add('R', {inRef, 0, 0, 0}, resistance(false));
                    return;
                }
            }
        }
    }

    std::mt19937_64 random_;
    RandomCircuit circuit_;
    DisjointSets rows_{1};
    DisjointSets voltages_{1};
    std::vector<bool> touched_;   // in some voltage constraint or op-amp already
    std::vector<bool> reserved_;  // an op-amp's output or input node
    int currentsLeft_ = 0;
    int elementNumber_ = 0;
};

}  // namespace

RandomCircuit generateCircuit(std::uint64_t seed) {
    return Generator(seed).run();
}

std::string netlistText(const RandomCircuit& circuit) {
    std::string text = "Circuito aleatorio, semente " + std::to_string(circuit.seed) + "\n";
    char value[32];
    for (const CircuitElement& element : circuit.elements) {
        text += element.name;
        const int fields =
            element.kind == 'R' || element.kind == 'I' || element.kind == 'V' ? 2 : 4;
        for (int i = 0; i < fields; ++i)
            text += " " + circuit.nodeNames[static_cast<std::size_t>(element.nodes[i])];
        if (element.kind != 'O') {
            std::snprintf(value, sizeof value, " %.12g", element.value);
            text += value;
        }
        text += "\n";
    }
    return text;
}

}  // namespace zentrivox::crosscheck
