// The terminal program's command line, its log on standard output and its exit statuses.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "output_log.hpp"

namespace zentrivox::cli {

enum class ExitStatus {
    success = 0,  // every analysis completed
    fatalNetlistError = 1,
    usage = 2,       // bad usage, or a netlist that could not be opened
    endedEarly = 3,  // element limit, singular system or floating-point fault
};

enum class Encoding { utf8, windows1252 };

struct Options {
    enum class Action { analyse, help, version } action = Action::analyse;
    bool showStamps = true;
    Encoding encoding = Encoding::utf8;
    std::vector<std::string> netlists;  // "-" is standard input
};

extern const char* const kUsage;

// The options, or the message of a usage error.
std::variant<Options, std::string> parseArguments(const std::vector<std::string_view>& arguments);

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

// The program's whole command line, as main runs it (usage errors and --help included), for any
// front end that wants exactly what zentrivox-cli writes.
ExitStatus runCommandLine(const std::vector<std::string_view>& arguments, std::FILE* out,
                          std::FILE* err);

}  // namespace zentrivox::cli
