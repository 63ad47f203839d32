// The terminal program's entry: the command line run, its status the process's.
#include <string_view>
#include <vector>

#include "terminal.hpp"

int main(int argc, char** argv) {
    zentrivox::cli::openClosedStandardDescriptors();
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return static_cast<int>(zentrivox::cli::runCommandLine(arguments, stdout, stderr));
}
