// The solver against the elimination as written down, every row through every operation: the rows
// it leaves out must change no bit, no outcome and no first fault.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <utility>

#include "linear_solver.hpp"
#include "log_capture.hpp"

namespace zentrivox::test {
namespace {

// The elimination as written down, every operation through the guard.
AnalysisStatus solveAsWritten(AnalysisState& state, OutputLog& log) {
    auto& m = state.systemMatrix;
    auto& arithmetic = state.arithmetic;
    const int n = state.equationCount;
    arithmetic.clear();
    for (int i = 1; i <= n; ++i) {
        double t = 0;
        int a = i;
        for (int l = i; l <= n; ++l) {
            if (std::fabs(m[l][i]) > std::fabs(t)) {
                a = l;
                t = m[l][i];
            }
        }
        if (a != i)
            for (int j = 1; j <= n + 1; ++j)
                std::swap(m[i][j], m[a][j]);
        if (!(std::fabs(t) >= kSingularityThreshold)) {
            logLine(log, "Sistema singular");
            return AnalysisStatus::singularSystem;
        }
        for (int j = n + 1; j > i; --j) {
            const double p = arithmetic.divide(m[i][j], t);
            m[i][j] = p;
            if (p == 0) continue;
            for (int l = 1; l <= n; ++l) {
                if (l == i) continue;
                m[l][j] = arithmetic.subtract(m[l][j], arithmetic.multiply(m[l][i], p));
            }
        }
        if (arithmetic.faulted()) return AnalysisStatus::floatingPointFault;
    }
    return AnalysisStatus::completed;
}

using Entry = std::function<double(std::mt19937_64&, int row, int column)>;

struct Family {
    const char* name;
    Entry entry;
};

double signedUniform(std::mt19937_64& random, double magnitude) {
    return std::uniform_real_distribution<double>(-magnitude, magnitude)(random);
}

const Family kFamilies[] = {
    {"dense", [](auto& r, int, int) { return signedUniform(r, 1e3); }},
    {"sparse with signed zeros, negative pivots make more",
     [](auto& r, int i, int j) {
         const auto pick = r() % 10;
         if (i == j) return -1 - signedUniform(r, 1) * signedUniform(r, 1);
         return pick < 4 ? 0.0 : pick < 7 ? -0.0 : signedUniform(r, 10);
     }},
    {"sparse with no negative zero, negative pivots dividing zeros into some",
     [](auto& r, int i, int j) {
         if (i == j) return -1 - signedUniform(r, 1) * signedUniform(r, 1);
         return r() % 10 < 7 ? 0.0 : signedUniform(r, 10);
     }},
    {"banded, as a grid of nodes makes it",
     [](auto& r, int i, int j) {
         if (i == j) return 4 + signedUniform(r, 1);
         const int apart = i > j ? i - j : j - i;
         return apart == 1 || apart == 10 ? -1 + signedUniform(r, 0.5) : 0.0;
     }},
    {"growing until some overflow",
     [](auto& r, int, int) {
         return std::ldexp(signedUniform(r, 1), static_cast<int>(r() % 1000));
     }},
    {"denormals and tiny pivots",
     [](auto& r, int, int) {
         return r() % 3 == 0 ? std::ldexp(signedUniform(r, 1), -1070) : signedUniform(r, 1e-6);
     }},
    {"an infinity or a NaN here and there",
     [](auto& r, int, int) {
         const auto pick = r() % 200;
         constexpr double kInf = std::numeric_limits<double>::infinity();
         return pick == 0   ? kInf
                : pick == 1 ? -kInf
                : pick == 2 ? std::nan("")
                            : signedUniform(r, 5);
     }},
    {"sparse, an infinity or a NaN in a pivot row makes 0 times it a NaN",
     [](auto& r, int i, int j) {
         constexpr double kInf = std::numeric_limits<double>::infinity();
         const auto pick = r() % 100;
         if (i == j) return 2 + signedUniform(r, 1);
         return pick < 70    ? 0.0
                : pick == 70 ? kInf
                : pick == 71 ? std::nan("")
                             : signedUniform(r, 1);
     }},
    {"rank-deficient: copies of earlier rows",
     [](auto& r, int, int j) { return j % 3 == 0 ? 0.0 : std::round(signedUniform(r, 4)); }},
};

TEST(SolverRows, RowsLeftOutChangeNoBit) {
    std::mt19937_64 random(11);
    for (const Family& family : kFamilies) {
        for (int trial = 0; trial < 60; ++trial) {
            const int n = 1 + static_cast<int>(random() % kMaxVariables);
            auto fast = std::make_unique<AnalysisState>();
            fast->equationCount = n;
            for (int i = 1; i <= n; ++i)
                for (int j = 1; j <= n + 1; ++j)
                    fast->systemMatrix[i][j] = family.entry(random, i, j);
            auto written = std::make_unique<AnalysisState>(*fast);
            CapturingLog fastLog, writtenLog;
            const AnalysisStatus status = solveSystem(*fast, fastLog);
            ASSERT_EQ(status, solveAsWritten(*written, writtenLog)) << family.name << " " << trial;
            ASSERT_EQ(fast->arithmetic.first(), written->arithmetic.first()) << family.name;
            ASSERT_EQ(fastLog.lines, writtenLog.lines);
            for (int i = 1; i <= n; ++i) {
                for (int j = 1; j <= n + 1; ++j) {
                    const double a = fast->systemMatrix[i][j], b = written->systemMatrix[i][j];
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b))
                        << family.name << " trial " << trial << " entry " << i << "," << j << ": "
                        << a << " vs " << b;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zentrivox::test
