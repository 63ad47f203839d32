// Gauss-Jordan elimination with partial pivoting on rows and an absolute singularity threshold.
#include "linear_solver.hpp"

#include <cmath>
#include <utility>

#include "record_filling.hpp"

namespace zentrivox {
namespace {

using Matrix = decltype(AnalysisState::systemMatrix);

// Steps 4 and 5 with every operation checked, in the order that decides which fault comes first.
void eliminate(Matrix& m, int n, int i, double t, FloatingPointGuard& arithmetic) {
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

}  // namespace

AnalysisStatus solveSystem(AnalysisState& state, OutputLog& log) {
    auto& m = state.systemMatrix;
    auto& arithmetic = state.arithmetic;
    const int n = state.equationCount;
    const int rightHandSide = n + 1;
    arithmetic.clear();
    AnalysisRecord* const record = state.record;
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
            if (record) recordStep(*record, state, i, a, t, true);
            logLine(log, "Sistema singular");
            return AnalysisStatus::singularSystem;
        }
        // 4. Normalise row i, right-hand side first, and eliminate column j from every other
        //    row. 5. Column i itself is left as it is: it is never read again.
        eliminate(m, n, i, t, arithmetic);
        if (record) recordStep(*record, state, i, a, t, false);
        if (arithmetic.faulted()) return AnalysisStatus::floatingPointFault;
    }
    return AnalysisStatus::completed;
}

}  // namespace zentrivox
