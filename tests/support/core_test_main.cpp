// Test entry for tests without widgets that run the acquisition or start
// processes: one QCoreApplication for the whole run, on the event loop the
// program runs on.
#include "core/runtime/event_loop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    ChooseEventLoop();
    QCoreApplication app(argc, argv);
    EventLoopChosen();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
