// Test entry for widget and link tests: one QApplication for the whole run,
// on the offscreen platform unless the environment names another, and on the
// event loop the program runs on.
#include "core/runtime/event_loop.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ChooseEventLoop();
    QApplication app(argc, argv);
    EventLoopChosen();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
