// Test fixtures: capturing log, netlists from text, UTF-8 views of the log.
#include "log_capture.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace zentrivox::test {

std::string utf8(std::string_view windows1252) {
    std::string out;
    for (const char ch : windows1252) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            out.push_back(ch);
        } else if (byte >= 0xA0) {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        } else {
            throw std::runtime_error("log byte outside Latin-1 in: " + std::string(windows1252));
        }
    }
    return out;
}

std::vector<std::string> utf8(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines)
        out.push_back(utf8(line));
    return out;
}

NetlistFile fileWith(std::string_view bytes) {
    NetlistFile file(std::tmpfile());
    if (!file) throw std::runtime_error("no temporary file");
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    std::rewind(file.get());
    return file;
}

namespace {

struct FailingSource {
    std::string bytes;
    std::size_t next = 0;
    int error;
};

ssize_t readThenFail(void* cookie, char* buffer, std::size_t size) {
    auto& source = *static_cast<FailingSource*>(cookie);
    if (source.next == source.bytes.size()) {
        errno = source.error;
        return -1;
    }
    const std::size_t count = std::min(size, source.bytes.size() - source.next);
    std::memcpy(buffer, source.bytes.data() + source.next, count);
    source.next += count;
    return static_cast<ssize_t>(count);
}

int closeSource(void* cookie) {
    delete static_cast<FailingSource*>(cookie);
    return 0;
}

}  // namespace

NetlistFile fileFailingAfter(std::string_view bytes, int error) {
    auto* source = new FailingSource{std::string(bytes), 0, error};
    NetlistFile file(fopencookie(source, "rb", {readThenFail, nullptr, nullptr, closeSource}));
    if (!file) {
        delete source;
        throw std::runtime_error("no cookie file");
    }
    return file;
}

AnalysisOutcome analyseOn(AnalysisState& state, CapturingLog& log, std::string_view netlist,
                          bool showStamps) {
    resetForNewAnalysis(state);
    return runAnalysis(fileWith(netlist), state, log, [showStamps] { return showStamps; });
}

LoggedRun analyse(std::string_view netlist, bool showStamps) {
    auto state = std::make_unique<AnalysisState>();
    CapturingLog log;
    const AnalysisOutcome outcome = analyseOn(*state, log, netlist, showStamps);
    return LoggedRun{outcome, utf8(log.lines)};
}

std::vector<std::string> between(const std::vector<std::string>& lines, std::string_view first,
                                 std::string_view last) {
    auto begin = std::find(lines.begin(), lines.end(), first);
    auto end = last.empty() ? lines.end() : std::find(begin, lines.end(), last);
    return {begin, end};
}

}  // namespace zentrivox::test
