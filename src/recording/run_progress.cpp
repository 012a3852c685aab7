/*
 * Holds one RunProgress for the program, made on the first call and shared by every caller.
 */
#include "recording/run_progress.h"

RunProgress& TheRunProgress()
{
    static RunProgress progress;
    return progress;
}
