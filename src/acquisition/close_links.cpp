#include "acquisition/acquisition.h"
#include "acquisition/run_state.h"
#include "core/frame/frame.h"
#include "link/transport.h"

void CloseAllLinks(int stopStream)
{
    if (TheRunState().recordMode == kRecordModeStream && stopStream == 1) {
        BuildRequest(kCommandStream, 0, 0, 0);
        BroadcastRequest();
    }
    CloseSlotLinks();
}
