#include "shell/startup.h"

int QuarvelMain(int /*argc*/, char* /*argv*/[])
{
    return 0;
}
