// The sink of the report and logLine, its printf-style writer for the engine's fixed texts.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace zentrivox {

// Every line of the report goes through here. Texts are Windows-1252 bytes; a text taken from
// the netlist keeps its end-of-line inside it. Front ends render lines; tests capture them.
class OutputLog {
  public:
    virtual ~OutputLog() = default;
    virtual void appendLine(std::string_view text) = 0;
    // Whole lines, each ending in "\n", all ASCII: the same bytes in every output encoding, so a
    // log may take them as they are. By default each goes to appendLine without its "\n".
    virtual void appendAsciiLines(std::string_view lines);
};

// One argument of logLine: a text, an int or a double.
class LogArgument {
  public:
    enum class Kind { text, integer, real };
    LogArgument(const char* text) : kind_(Kind::text), text_(text) {}
    LogArgument(std::string_view text) : kind_(Kind::text), text_(text) {}
    LogArgument(const std::string& text) : kind_(Kind::text), text_(text) {}
    LogArgument(int integer) : kind_(Kind::integer), integer_(integer) {}
    LogArgument(double real) : kind_(Kind::real), real_(real) {}

    Kind kind() const { return kind_; }
    std::string_view text() const { return text_; }
    int integer() const { return integer_; }
    double real() const { return real_; }

  private:
    Kind kind_;
    std::string_view text_;
    int integer_ = 0;
    double real_ = 0;
};

// Formats `format` with %s, %d and %g (and %% for a percent sign) in the C locale, whatever the
// process's locale, into `out` (cleared first). A conversion that does not match its argument,
// or a count that does not match, is a programming error and throws std::logic_error.
void formatLogText(std::string& out, std::string_view format,
                   std::initializer_list<LogArgument> arguments);

// The formatting buffer every logLine reuses, so that logging allocates nothing once it has
// grown to the longest text.
std::string& logScratch();

// Formats one text and appends it as one line. `format` is always one of the program's own
// literals: text from a netlist or a file name only ever travels as an argument.
template <typename... Arguments>
void logLine(OutputLog& log, const char* format, const Arguments&... arguments) {
    std::string& text = logScratch();
    formatLogText(text, format, {LogArgument(arguments)...});
    log.appendLine(text);
}

}  // namespace zentrivox
