// logLine's formatter: %s, %d and %g without printf, so no locale and no netlist text steer it.
#include "output_log.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "number_format.hpp"

namespace zentrivox {

void OutputLog::appendAsciiLines(std::string_view lines) {
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        appendLine(lines.substr(0, end));
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
}

void formatLogText(std::string& out, std::string_view format,
                   std::initializer_list<LogArgument> arguments) {
    out.clear();
    auto next = arguments.begin();
    auto take = [&](LogArgument::Kind kind) -> const LogArgument& {
        if (next == arguments.end() || next->kind() != kind)
            throw std::logic_error("logLine: argument does not match its conversion");
        return *next++;
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        // The literal text up to the next conversion, in one piece.
        const std::size_t percent = std::min(format.find('%', i), format.size());
        out.append(format.substr(i, percent - i));
        if ((i = percent) == format.size()) break;
        if (++i == format.size()) throw std::logic_error("logLine: format ends in %");
        switch (format[i]) {
            case '%':
                out.push_back('%');
                break;
            case 's':
                out.append(take(LogArgument::Kind::text).text());
                break;
            case 'd': {
                char buffer[16];
                const auto r = std::to_chars(buffer, buffer + sizeof buffer,
                                             take(LogArgument::Kind::integer).integer());
                out.append(buffer, r.ptr);
                break;
            }
            case 'g':
                appendGeneral(out, take(LogArgument::Kind::real).real());
                break;
            default:
                throw std::logic_error("logLine: unsupported conversion");
        }
    }
    if (next != arguments.end()) throw std::logic_error("logLine: too many arguments");
}

void logFormatDoesNotMatchItsArguments() {
    throw std::logic_error("logLine: format does not match its arguments");
}

std::string& logScratch() {
    static thread_local std::string scratch = [] {
        std::string s;
        s.reserve(256);
        return s;
    }();
    return scratch;
}

}  // namespace zentrivox
