// The window tests' entry: one application object for every test, no display needed, and
// settings of their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "Zentrivox1.hpp"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as the build does to register them) needs no toolkit at all.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    // ctest sets the offscreen platform; a run by hand gets it too rather than real windows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings (zoom, recent files) of this process only, never the user's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication application(argc, argv);
    zentrivox::window::prepareApplication();
    // A fatal netlist error ends the process: those tests run in a child started afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
