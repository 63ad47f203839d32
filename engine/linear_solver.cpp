// Gauss-Jordan elimination with partial pivoting on rows and an absolute singularity threshold.
#include "linear_solver.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "analysis_record.hpp"
#include "record_filling.hpp"

namespace zentrivox {
namespace {

using Matrix = decltype(AnalysisState::systemMatrix);

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Below this no product or difference of the elimination can reach infinity.
constexpr double kUncheckedLimit = 1e300;

// The largest magnitude in rows 1..n and columns 1..n + 1; infinity when an entry is not finite.
double largestMagnitude(const Matrix& m, int n) {
    double largest = 0;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n + 1; ++j) {
            if (!std::isfinite(m[i][j])) return kInfinity;
            largest = std::max(largest, std::fabs(m[i][j]));
        }
    }
    return largest;
}

// Steps 4 and 5 with every operation checked, in the order that decides which fault comes first.
void eliminateChecked(Matrix& m, int n, int i, double t, FloatingPointGuard& arithmetic) {
    for (int j = n + 1; j > i; --j) {
        const double p = arithmetic.divide(m[i][j], t);
        m[i][j] = p;
        if (p == 0) continue;
        for (int l = 1; l <= n; ++l) {
            if (l == i) continue;
            m[l][j] = arithmetic.subtract(m[l][j], arithmetic.multiply(m[l][i], p));
        }
    }
}

// True when an entry of rows 1..n and columns 1..n + 1 is a negative zero.
bool hasNegativeZero(const Matrix& m, int n) {
    constexpr auto kNegativeZero = std::bit_cast<std::uint64_t>(-0.0);
    bool found = false;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n + 1; ++j)
            found |= std::bit_cast<std::uint64_t>(m[i][j]) == kNegativeZero;
    return found;
}

// Row l of the elimination at pivot i: every column in `columns` loses f times its p.
inline void subtractMultiple(std::array<double, kMaxVariables + 2>& row, double f, int n,
                             bool dense, const int* columns, const double* ps, int count) {
    if (dense) {
        for (int k = 0; k < count; ++k)
            row[n + 1 - k] = row[n + 1 - k] - f * ps[k];
    } else {
        for (int k = 0; k < count; ++k)
            row[columns[k]] = row[columns[k]] - f * ps[k];
    }
}

// The same operations on the same operands when none of them can fault: every entry of row l
// in a column whose p is not zero changes once, by m[l][i] times that p, so the rows can go one at
// a time over the list of those columns.
//
// With f = m[l][i] zero, f p is a zero too, and x - (+-0) is x for every x but -0. The rows below
// i have never been a pivot row: none was divided by a pivot, the one way a -0 arises here (x - y
// is -0 only when x is), so without a -0 in the system at the start they hold none, and their
// rows with a zero f are left as they are. The rows above keep every operation.
void eliminateUnchecked(Matrix& m, int n, int i, double t, bool negativeZeros) {
    std::array<int, kMaxVariables + 1> columns;
    std::array<double, kMaxVariables + 1> ps;
    int count = 0;
    for (int j = n + 1; j > i; --j) {
        const double p = m[i][j] = m[i][j] / t;
        if (p != 0) {  // a zero p leaves its column alone
            columns[count] = j;
            ps[count++] = p;
        }
    }
    const bool dense = count == n + 1 - i;  // then the columns are n + 1 down to i + 1
    for (int l = 1; l < i; ++l)
        subtractMultiple(m[l], m[l][i], n, dense, columns.data(), ps.data(), count);
    for (int l = i + 1; l <= n; ++l) {
        const double f = m[l][i];
        if (f != 0 || negativeZeros)
            subtractMultiple(m[l], f, n, dense, columns.data(), ps.data(), count);
    }
}

}  // namespace

AnalysisStatus solveSystem(AnalysisState& state, OutputLog& log) {
    auto& m = state.systemMatrix;
    auto& arithmetic = state.arithmetic;
    const int n = state.equationCount;
    const int rightHandSide = n + 1;
    arithmetic.clear();
    // A bound on every entry's magnitude: while it stays finite and below kUncheckedLimit the
    // checked arithmetic could record nothing, so the elimination may skip the checks. Rounding
    // is monotonic, so bounds computed in doubles bound the computed results.
    double bound = largestMagnitude(m, n);
    const bool negativeZeros = hasNegativeZero(m, n);
    for (int i = 1; i <= n; ++i) {
        // 1. Pivot search: the first row with the largest magnitude in column i.
        double t = 0;
        int a = i;
        for (int l = i; l <= n; ++l) {
            if (std::fabs(m[l][i]) > std::fabs(t)) {
                a = l;
                t = m[l][i];
            }
        }
        // 2. Bring the pivot row up.
        if (a != i)
            for (int j = 1; j <= rightHandSide; ++j)
                std::swap(m[i][j], m[a][j]);
        // 3. No usable pivot (NaN included).
        if (!(std::fabs(t) >= kSingularityThreshold)) {
            if (state.record) recordStep(*state.record, state, i, a, t, nullptr);
            logLine(log, "Sistema singular");
            return AnalysisStatus::singularSystem;
        }
        // 4. Normalise row i, right-hand side first, and eliminate column j from every other
        //    row. 5. Column i itself is left as it is: it is never read again.
        double rowLargest = 0;
        for (int j = i + 1; j <= rightHandSide; ++j)
            rowLargest = std::max(rowLargest, std::fabs(m[i][j]));
        double columnLargest = 0;
        for (int l = 1; l <= n; ++l)
            if (l != i) columnLargest = std::max(columnLargest, std::fabs(m[l][i]));
        SystemMatrix before;  // empty, without allocating, unless a record is kept
        if (state.record) before = systemOf(state);
        const double pLargest = rowLargest / std::fabs(t);
        const double next = bound + columnLargest * pLargest;
        if (next < kUncheckedLimit) {  // false for a NaN or an infinity too
            eliminateUnchecked(m, n, i, t, negativeZeros);
            bound = std::max(next, pLargest);
        } else {
            eliminateChecked(m, n, i, t, arithmetic);
            bound = kInfinity;  // the rest of the elimination stays checked
        }
        if (state.record) recordStep(*state.record, state, i, a, t, &before);
        if (arithmetic.faulted()) return AnalysisStatus::floatingPointFault;
    }
    return AnalysisStatus::completed;
}

}  // namespace zentrivox
