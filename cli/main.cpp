// The terminal program's entry: parse the command line, run the analyses, end with their status.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <variant>
#include <vector>

#include "terminal.hpp"

int main(int argc, char** argv) {
    using namespace zentrivox::cli;
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto parsed = parseArguments(arguments);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "zentrivox-cli: %s\n%s", error->c_str(), kUsage);
        return static_cast<int>(ExitStatus::usage);
    }
    const Options& options = std::get<Options>(parsed);
    if (options.action == Options::Action::help) {
        std::fputs(kUsage, stdout);
        return static_cast<int>(ExitStatus::success);
    }
    return static_cast<int>(runTerminal(options, stdout, stderr));
}
