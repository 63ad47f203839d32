// The terminal program's run: its log on standard output, its netlists in order, its status.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "exit_status.hpp"
#include "output_log.hpp"

namespace zentrivox::cli {

// Writes each logged text as one line: one end-of-line at its end dropped, then "\n", in the
// chosen encoding. Output gathers in one large buffer, written when full and by flush().
class TerminalLog : public OutputLog {
  public:
    TerminalLog(std::FILE* out, Encoding encoding);
    ~TerminalLog() override;
    TerminalLog(const TerminalLog&) = delete;
    TerminalLog& operator=(const TerminalLog&) = delete;

    void appendLine(std::string_view text) override;
    void flush();

  private:
    std::FILE* out_;
    Encoding encoding_;
    std::string buffer_;
};

// Runs every netlist of `options` in order on one analysis state and one log. Returns the exit
// status; after a fatal netlist error it returns at once, the log flushed.
ExitStatus runTerminal(const Options& options, std::FILE* out, std::FILE* err);

// The whole command: parses `arguments`, then shows the help or the version, or runs the
// netlists. Usage errors go to `err` with the help.
ExitStatus runCommandLine(const std::vector<std::string_view>& arguments, std::FILE* out,
                          std::FILE* err);

}  // namespace zentrivox::cli
