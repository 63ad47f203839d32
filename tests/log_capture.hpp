// Test fixtures: a log that keeps every line, and a way to analyse a netlist given as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis.hpp"

namespace zentrivox::test {

class CapturingLog : public OutputLog {
  public:
    void appendLine(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// A Windows-1252 log line in UTF-8, so expectations can be written as plain text. Only the
// Latin-1 range is decoded: any byte of 0x80..0x9F fails the conversion loudly.
std::string utf8(std::string_view windows1252);
std::vector<std::string> utf8(const std::vector<std::string>& lines);

// An open file holding `bytes`, as the open command would hand it to the engine.
NetlistFile fileWith(std::string_view bytes);

// A file whose reads give `bytes` and then fail with errno `error`, as a disk or a network file
// system can fail half way through.
NetlistFile fileFailingAfter(std::string_view bytes, int error);

struct LoggedRun {
    AnalysisOutcome outcome;
    std::vector<std::string> lines;  // in UTF-8
};

// Analyses `netlist` on a fresh state (as one open command) and returns the log in UTF-8.
LoggedRun analyse(std::string_view netlist, bool showStamps = true);

// Analyses `netlist` on `state` after the open command's reset, appending to `log`.
AnalysisOutcome analyseOn(AnalysisState& state, CapturingLog& log, std::string_view netlist,
                          bool showStamps = true);

// Lines from `first` up to (not including) `last`; all remaining lines when `last` is absent.
std::vector<std::string> between(const std::vector<std::string>& lines, std::string_view first,
                                 std::string_view last = {});

}  // namespace zentrivox::test
