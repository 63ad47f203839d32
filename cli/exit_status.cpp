// Outcomes to exit statuses, and their ranking.
#include "exit_status.hpp"

namespace zentrivox::cli {

ExitStatus exitStatusOf(const NetlistOutcome& outcome) {
    if (!outcome.opened) return ExitStatus::failure;
    switch (outcome.analysis.status) {
        case AnalysisStatus::completed:
            return outcome.nonFinite.empty() ? ExitStatus::success : ExitStatus::endedEarly;
        case AnalysisStatus::fatalNetlistError:
            return ExitStatus::fatalNetlistError;
        case AnalysisStatus::readError:
            return ExitStatus::failure;
        case AnalysisStatus::elementLimit:
        case AnalysisStatus::singularSystem:
        case AnalysisStatus::floatingPointFault:
            return ExitStatus::endedEarly;
    }
    return ExitStatus::endedEarly;  // not reached: the switch names every status
}

ExitStatus worse(ExitStatus a, ExitStatus b) {
    auto rank = [](ExitStatus status) {
        switch (status) {
            case ExitStatus::success:
                return 0;
            case ExitStatus::endedEarly:
                return 1;
            case ExitStatus::failure:
                return 2;
            case ExitStatus::fatalNetlistError:
                return 3;
        }
        return 3;
    };
    return rank(a) >= rank(b) ? a : b;
}

}  // namespace zentrivox::cli
