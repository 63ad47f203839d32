// The sink of the report and logLine, its printf-style writer for the engine's fixed texts.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "windows1252_literal.hpp"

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

// The conversion an argument of type T takes: 's', 'd', 'g', or 0 for none.
template <typename T>
constexpr char conversionFor() {
    using Plain = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<Plain, int>) {
        return 'd';
    } else if constexpr (std::is_same_v<Plain, double>) {
        return 'g';
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return 's';
    } else {
        return 0;
    }
}

// Not constexpr: a format checked at compile time that reaches it does not compile.
void logFormatDoesNotMatchItsArguments();

// A format of logLine, checked against its arguments' types by the compiler: each conversion
// takes the next argument, and none is left over.
template <typename... Arguments>
class LogFormat {
  public:
    consteval LogFormat(const char* format) : format_(format) {
        constexpr char wanted[] = {conversionFor<Arguments>()..., 0};
        std::size_t next = 0;
        for (const char* at = format; *at != '\0'; ++at) {
            if (*at != '%') continue;
            if (*++at == '%') continue;
            if (next == sizeof...(Arguments) || *at != wanted[next++])
                logFormatDoesNotMatchItsArguments();
        }
        if (next != sizeof...(Arguments)) logFormatDoesNotMatchItsArguments();
    }
    const char* text() const { return format_; }

  private:
    const char* format_;
};

// Formats one text and appends it as one line. `format` is always one of the program's own
// literals ("..."_cp when it holds more than ASCII): text from a netlist or a file name only
// ever travels as an argument.
template <typename... Arguments>
void logLine(OutputLog& log, LogFormat<std::type_identity_t<Arguments>...> format,
             const Arguments&... arguments) {
    std::string& text = logScratch();
    formatLogText(text, format.text(), {LogArgument(arguments)...});
    log.appendLine(text);
}

}  // namespace zentrivox
