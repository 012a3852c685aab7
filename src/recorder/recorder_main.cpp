// quarvel-recorder: a recording run without a display (recorder/recorder.h).
#include "core/runtime/event_loop.h"
#include "recorder/recorder.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    ChooseEventLoop();
    QCoreApplication app(argc, argv);
    EventLoopChosen();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return RunRecorder(arguments);
}
