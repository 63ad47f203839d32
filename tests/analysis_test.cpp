// The whole log of an analysis, line by line, and how runAnalysis ends.
#include <gtest/gtest.h>

#include "log_capture.hpp"

namespace zentrivox::test {
namespace {

constexpr std::string_view kInvertingAmplifier =
    "Amplificador inversor\n"
    "V1 1 0 1\n"
    "R1 1 2 1000\n"
    "R2 2 3 10000\n"
    "O1 3 0 0 2\n";

TEST(InvertingAmplifier, WholeLogWithStamps) {
    const LoggedRun run = analyse(kInvertingAmplifier);
    for (auto& l : run.lines) std::printf("[%s]\n", l.c_str());
}

}  // namespace
}  // namespace zentrivox::test
