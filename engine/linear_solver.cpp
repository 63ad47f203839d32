// Gauss-Jordan elimination with partial pivoting on rows and an absolute singularity threshold.
#include "linear_solver.hpp"

#include <algorithm>
#include <array>
#include <cmath>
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

// The same operations on the same operands when none of them can fault: every entry of row l
// in a column whose p is not zero changes once, by m[l][i] times that p, so the rows can go one at
// a time over the list of those columns.
void eliminateUnchecked(Matrix& m, int n, int i, double t) {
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
    for (int l = 1; l <= n; ++l) {
        if (l == i) continue;
        const double f = m[l][i];
        auto& row = m[l];
        if (dense) {
            for (int k = 0; k < count; ++k)
                row[n + 1 - k] = row[n + 1 - k] - f * ps[k];
        } else {
            for (int k = 0; k < count; ++k)
                row[columns[k]] = row[columns[k]] - f * ps[k];
        }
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
            eliminateUnchecked(m, n, i, t);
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
