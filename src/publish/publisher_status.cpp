/*
 * Builds the one-line status text: off, connected, still connecting (no error yet) or not
 * connected with the last error, then the queued count.
 */
#include "publish/publisher.h"

std::string PublisherStatusText(const PublisherStatus& status)
{
    if (!status.enabled)
        return "Publishing off";
    std::string text = "Publishing: ";
    if (status.connected)
        text += "connected to " + status.broker;
    else if (status.lastError.empty())
        text += "connecting to " + status.broker;
    else
        text += "not connected (" + status.lastError + ")";
    return text + ", " + std::to_string(status.queued) + " queued";
}
