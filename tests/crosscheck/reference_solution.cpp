// Full modified nodal analysis in long double with complete pivoting, for the cross-check.
#include "reference_solution.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zentrivox::crosscheck {
namespace {

using Real = long double;

// A dense augmented matrix and its elimination. add and addRightHandSide accumulate, so several
// elements can contribute to one entry. Every stamp must be in before solve, which overwrites the
// matrix as it works. Indexes start at 1 because 0 stands for ground, and column size_ + 1 holds
// the right-hand side.
class System {
  public:
    explicit System(int size)
        : size_(size), a_(static_cast<std::size_t>(size * (size + 1)), Real(0)) {}

    // Row and column 0 are ground: entries there are dropped.
    void add(int row, int column, Real value) {
        if (row > 0 && column > 0) at(row, column) += value;
    }
    void addRightHandSide(int row, Real value) {
        if (row > 0) at(row, size_ + 1) += value;
    }

    // Returns empty voltages and a pivotRatio of 0 when it meets a zero row, column or pivot. On
    // success voltages holds the value of each unknown under its original index, branch currents
    // included; solveReference separates them.
    ReferenceSolution solve() {
        ReferenceSolution result;
        // Alternate row and column equilibration, so that the pivots measure the system's
        // conditioning rather than the units of its unknowns (volts against amperes).
        std::vector<Real> columnScale(static_cast<std::size_t>(size_ + 1), Real(1));
        for (int pass = 0; pass < 8; ++pass) {
            for (int r = 1; r <= size_; ++r) {
                Real largest = 0;
                for (int c = 1; c <= size_; ++c)
                    largest = std::max(largest, std::fabs(at(r, c)));
                if (largest == 0) return result;
                // The right-hand side is divided too, so the equation keeps its meaning, but it
                // has no say in the choice of divisor.
                for (int c = 1; c <= size_ + 1; ++c)
                    at(r, c) /= largest;
            }
            for (int c = 1; c <= size_; ++c) {
                Real largest = 0;
                for (int r = 1; r <= size_; ++r)
                    largest = std::max(largest, std::fabs(at(r, c)));
                if (largest == 0) return result;
                for (int r = 1; r <= size_; ++r)
                    at(r, c) /= largest;
                // Dividing a column by s makes its unknown s times larger, so the product of the
                // divisors is kept to undo this at the end. Divisors 4 and 0.5 give a scale of 2,
                // and a solved value of 6 then stands for 3.
                columnScale[static_cast<std::size_t>(c)] *= largest;
            }
        }
        std::vector<int> column(static_cast<std::size_t>(size_ + 1));
        std::iota(column.begin(), column.end(), 0);
        Real smallest = INFINITY, largest = 0;
        for (int k = 1; k <= size_; ++k) {
            int pivotRow = k, pivotColumn = k;
            for (int r = k; r <= size_; ++r)
                for (int c = k; c <= size_; ++c)
                    if (std::fabs(at(r, c)) > std::fabs(at(pivotRow, pivotColumn))) {
                        pivotRow = r;
                        pivotColumn = c;
                    }
            for (int c = 1; c <= size_ + 1; ++c)
                std::swap(at(k, c), at(pivotRow, c));
            // The rows above k are swapped as well, because back substitution still reads them.
            // The column array records which original unknown now sits at each position.
            for (int r = 1; r <= size_; ++r)
                std::swap(at(r, k), at(r, pivotColumn));
            std::swap(column[static_cast<std::size_t>(k)],
                      column[static_cast<std::size_t>(pivotColumn)]);
            const Real pivot = at(k, k);
            smallest = std::min(smallest, std::fabs(pivot));
            largest = std::max(largest, std::fabs(pivot));
            // The pivot is the largest entry left, so zero means the whole remaining block is zero
            // and the system is singular. Leaving here keeps pivotRatio at 0.
            if (pivot == 0) return result;
            for (int r = k + 1; r <= size_; ++r) {
                const Real factor = at(r, k) / pivot;
                if (factor == 0) continue;
                for (int c = k; c <= size_ + 1; ++c)
                    at(r, c) -= factor * at(k, c);
            }
        }
        std::vector<Real> x(static_cast<std::size_t>(size_ + 1), Real(0));
        for (int k = size_; k >= 1; --k) {
            Real sum = at(k, size_ + 1);
            for (int c = k + 1; c <= size_; ++c)
                sum -= at(k, c) * x[static_cast<std::size_t>(c)];
            x[static_cast<std::size_t>(k)] = sum / at(k, k);
        }
        result.pivotRatio = smallest / largest;
        result.voltages.assign(static_cast<std::size_t>(size_ + 1), Real(0));
        for (int k = 1; k <= size_; ++k) {
            const auto unknown = static_cast<std::size_t>(column[static_cast<std::size_t>(k)]);
            result.voltages[unknown] = x[static_cast<std::size_t>(k)] / columnScale[unknown];
        }
        return result;
    }

  private:
    Real& at(int row, int column) {
        // Row-major, size_ + 1 entries to a row: with size_ 3, at(2, 4), the right-hand side of
        // row 2, is a_[7]. Both indexes must be at least 1; add drops ground before calling this.
        return a_[static_cast<std::size_t>((row - 1) * (size_ + 1) + (column - 1))];
    }

    int size_;
    std::vector<Real> a_;
};

}  // namespace

ReferenceSolution solveReference(const RandomCircuit& circuit) {
    const int nodes = circuit.nodeCount();
    int unknowns = nodes;
    std::vector<int> branch, sense;  // unknown index of each element's current(s)
    // Currents are numbered after the nodes in a pass of their own, because System needs its size
    // up front. With 3 nodes, an H listed first gets branch 4 and sense 5. A 0 means the element
    // has no such current.
    for (const CircuitElement& e : circuit.elements) {
        const bool hasBranch = e.kind == 'V' || e.kind == 'E' || e.kind == 'H' || e.kind == 'O';
        const bool hasSense = e.kind == 'F' || e.kind == 'H';
        branch.push_back(hasBranch ? ++unknowns : 0);
        sense.push_back(hasSense ? ++unknowns : 0);
    }
    System system(unknowns);
    // KCL rows: currents leaving the node sum to zero. A current j from p to q through an
    // element leaves p and enters q.
    auto current = [&](int p, int q, int column, Real gain) {
        system.add(p, column, gain);
        system.add(q, column, -gain);
    };
    // A current g (v_c - v_d) leaves p and enters q. A resistor is the case where the controlling
    // pair is its own pair: 2 ohms from node 1 to ground leaves just 0.5 at (1, 1).
    auto transconductance = [&](int p, int q, int c, int d, Real g) {
        current(p, q, c, g);
        current(p, q, d, -g);
    };
    for (std::size_t i = 0; i < circuit.elements.size(); ++i) {
        const CircuitElement& e = circuit.elements[i];
        const int a = e.nodes[0], b = e.nodes[1], c = e.nodes[2], d = e.nodes[3];
        const Real value = e.value;
        const int j = branch[i], s = sense[i];
        switch (e.kind) {
            case 'R':
                transconductance(a, b, a, b, 1 / value);
                break;
            case 'G':
                transconductance(a, b, c, d, value);
                break;
            case 'I':
                // The current is known, so it moves to the right-hand side and changes sign: 2 A
                // from node 1 to node 2 gives -2 in row 1 and +2 in row 2.
                system.addRightHandSide(a, -value);
                system.addRightHandSide(b, value);
                break;
            case 'V':  // v_a - v_b = value
                current(a, b, j, 1);
                system.add(j, a, 1);
                system.add(j, b, -1);
                system.addRightHandSide(j, value);
                break;
            case 'E':  // v_a - v_b = value (v_c - v_d)
                current(a, b, j, 1);
                system.add(j, a, 1);
                system.add(j, b, -1);
                system.add(j, c, -value);
                system.add(j, d, value);
                break;
            case 'F':  // a short from c to d carries s; value s flows from a to b
            case 'H':  // the same short; v_a - v_b = value s
                // Row s states v_c = v_d. F needs no further unknown, since its output is a
                // multiple of s; H adds j for its output current.
                current(c, d, s, 1);
                system.add(s, c, 1);
                system.add(s, d, -1);
                if (e.kind == 'F') {
                    current(a, b, s, value);
                } else {
                    current(a, b, j, 1);
                    system.add(j, a, 1);
                    system.add(j, b, -1);
                    system.add(j, s, -value);
                }
                break;
            case 'O':  // the output current j is free; the input holds v_c = v_d, drawing none
                current(a, b, j, 1);
                system.add(j, c, 1);
                system.add(j, d, -1);
                break;
        }
    }
    ReferenceSolution result = system.solve();
    if (result.voltages.empty()) return result;
    // This must come before the resize, which cuts off the currents stored after the nodes.
    // Pushing 0 for other kinds keeps the list aligned with circuit.elements.
    for (const int s : sense)
        result.controlCurrents.push_back(s == 0 ? 0 : result.voltages[static_cast<std::size_t>(s)]);
    result.voltages.resize(static_cast<std::size_t>(nodes + 1));
    return result;
}

}  // namespace zentrivox::crosscheck
