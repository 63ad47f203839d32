// Row formatting of the system printout, and the rows kept between printouts.
#include "system_printout.hpp"

#include <cstring>

#include "number_format.hpp"

namespace zentrivox {
namespace {

// A row holds at most 101 cells of at most kMaxCellLength characters and its "\n".
constexpr std::size_t kMaxRowLength = (kMaxVariables + 1) * kMaxCellLength + 1;

// Row i of the system at `out`; returns its end, past the "\n".
char* formatRow(char* out, const AnalysisState& state, int i) {
    const auto& entries = state.systemMatrix[i];
    for (int j = 1; j <= state.equationCount + 1; ++j) {
        const double entry = entries[j];
        if (entry != 0) {
            out = writeCell(out, entry);
        } else {
            std::memcpy(out, "...... ", 7);
            out += 7;
        }
    }
    *out++ = '\n';
    return out;
}

// One row's room, kept for the life of the thread so that formatting never allocates.
char* rowBuffer() {
    static thread_local std::array<char, kMaxRowLength> row;
    return row.data();
}

}  // namespace

std::string_view SystemPrintout::printAll(const AnalysisState& state) {
    text_.clear();
    rowStart_[1] = 0;
    char* const row = rowBuffer();
    for (int i = 1; i <= state.equationCount; ++i) {
        text_.append(row, formatRow(row, state, i));
        rowStart_[static_cast<std::size_t>(i) + 1] = text_.size();
    }
    shown_ = &state;
    rows_ = state.equationCount;
    return text_;
}

std::string_view SystemPrintout::printChanged(const AnalysisState& state, RowFlags& changed) {
    if (shown_ != &state || rows_ != state.equationCount) {
        changed.fill(false);
        return printAll(state);
    }
    char* const row = rowBuffer();
    for (std::size_t i = 1; i <= static_cast<std::size_t>(rows_); ++i) {
        if (!changed[i]) continue;
        changed[i] = false;
        const auto length =
            static_cast<std::size_t>(formatRow(row, state, static_cast<int>(i)) - row);
        const std::size_t start = rowStart_[i];
        const std::size_t old = rowStart_[i + 1] - start;
        if (length == old) {
            std::memcpy(text_.data() + start, row, length);
            continue;
        }
        // A cell grew or shrank: the rows after this one move, their bytes unchanged.
        text_.replace(start, old, row, length);
        for (std::size_t k = i + 1; k <= static_cast<std::size_t>(rows_) + 1; ++k)
            rowStart_[k] = rowStart_[k] + length - old;
    }
    changed[0] = false;  // ground's row is never printed
    return text_;
}

}  // namespace zentrivox
