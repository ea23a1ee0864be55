// Shared main of the test programs: a QApplication on the offscreen platform, so that
// hand-overs, timers and widgets work as in the program.
#include "platform/MainThread.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    Platform::TMainThread::Init();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
