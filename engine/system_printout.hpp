// The system printout held as output bytes, so that a printout after a stamp formats again only
// the rows the stamp changed and keeps the bytes of every other row.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "analysis_state.hpp"

namespace zentrivox {

class SystemPrintout {
  public:
    // Rows 1..equationCount of the system, a "%+6.2f " cell per entry and "...... " for a zero,
    // each row ending in "\n", every row formatted afresh.
    std::string_view printAll(const AnalysisState& state);

    // The same text, formatting again only the rows flagged in `changed`, and clearing every
    // flag. The rows not flagged keep their bytes when this printout last showed `state` at the
    // same size, so they must hold the entries they held then; otherwise every row is formatted.
    std::string_view printChanged(const AnalysisState& state, RowFlags& changed);

    std::string_view text() const { return text_; }

  private:
    std::string text_;
    // Row i is text_[rowStart_[i], rowStart_[i + 1]), its "\n" included; rows start at 1.
    std::array<std::size_t, kMaxVariables + 2> rowStart_{};
    const AnalysisState* shown_ = nullptr;
    int rows_ = 0;
};

}  // namespace zentrivox
