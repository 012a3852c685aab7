/*
 * Closes the session's slot links, first broadcasting a stream request with zero arguments when
 * the run records by stream and stopStream is 1.
 */
#include "acquisition/acquisition.h"
#include "acquisition/session.h"
#include "core/frame/frame.h"
#include "link/transport.h"

void CloseAllLinks(AcquisitionSession& session, int stopStream)
{
    LinkState& links = session.links();
    if (session.run().recordMode == kRecordModeStream && stopStream == 1) {
        BuildRequest(links.request, kCommandStream, 0, 0, 0);
        BroadcastRequest(links);
    }
    CloseSlotLinks(links);
}
