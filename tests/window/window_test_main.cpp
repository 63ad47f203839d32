// The window tests' entry: one application object for every test, and no display needed.
#include <gtest/gtest.h>

#include <QApplication>

#include "Zentrivox1.hpp"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as the build does to register them) needs no toolkit at all.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    // ctest sets the offscreen platform; a run by hand gets it too rather than real windows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    zentrivox::window::prepareApplication();
    // A fatal netlist error ends the process: those tests run in a child started afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
