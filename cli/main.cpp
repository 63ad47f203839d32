// The terminal program's entry: parse the command line, run the analyses, end with their status.
#include <cstdio>
#include <string_view>
#include <vector>

#include "terminal.hpp"

int main(int argc, char** argv) {
    using namespace zentrivox::cli;
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return static_cast<int>(runCommandLine(arguments, stdout, stderr));
}
