#include "link/exchange.h"

#include "core/frame/frame.h"
#include "core/runtime/runtime.h"
#include "core/text/texts.h"
#include "link/link_state.h"
#include "link/slot_transport.h"
#include "link/transport.h"

#include <algorithm>
#include <span>

namespace {

int CurrentSlot(const LinkState& links)
{
    return IsLinkSlot(links.currentSlot) ? links.currentSlot : 0;
}

// Waits until the slot's receive count reaches `needed` bytes or `limit`
// seconds have passed. True on time-out.
// Every pass processes events, then tests the time before the count; after
// the loop a count that reached `needed` in the last pass still wins. A pass
// that finds the bytes already there does not wait for events first.
bool WaitForBytes(LinkState& links, const SlotTransport& transport, int slot, int needed,
                  double limit)
{
    ExchangeState& ex = links.exchange;
    SlotLink& link = SlotOf(links, slot);
    bool timedOut = false;
    ex.waitStart = Timer();
    for (;;) {
        transport.refreshCount(links, slot, needed);
        if (link.receiveCount < needed)
            ProcessSystemEventsFor(limit - (Timer() - ex.waitStart));
        transport.refreshCount(links, slot, needed);
        ex.elapsed = Timer() - ex.waitStart;
        if (ex.elapsed > limit) {
            timedOut = true;
            break;
        }
        if (link.receiveCount >= needed)
            break;
    }
    if (link.receiveCount >= needed)
        timedOut = false;
    return timedOut;
}

} // namespace

int TakeReplyHeader(LinkState& links, int slot)
{
    SlotLink& link = SlotOf(links, slot);
    return CheckReplyHeader(link.receiveBuffer.data(), link.replyHeader);
}

int TakeReplyPayload(LinkState& links, int slot)
{
    SlotLink& link = SlotOf(links, slot);
    const std::uint16_t length = std::min<std::uint16_t>(link.replyHeader.payloadLength,
                                                         kReceiveBufferSize - kFrameHeaderSize);
    return CheckReplyPayload(link.receiveBuffer.data() + kFrameHeaderSize, length,
                             link.replyHeader.payloadChecksum);
}

std::string CheckTextOf(const LinkState& links, int slot)
{
    const SlotLink& link = SlotOf(links, slot);
    const auto begin = link.receiveBuffer.begin() + kFrameHeaderSize;
    const auto end = std::find(begin, link.receiveBuffer.end(), std::uint8_t{0});
    const std::string text(begin, end);
    return CutToCapacity(text, kCheckTextCapacity);
}

int ExchangeRequest(LinkState& links, int byteCount)
{
    const int s = CurrentSlot(links);
    SlotLink& link = SlotOf(links, s);
    link.receiveBuffer.fill(0);
    links.exchange.portErrorStatus = 0;
    const int n = std::clamp(byteCount, 0, kRequestBufferSize);
    if (const SlotTransport* transport = TransportOf(links, s)) {
        transport->discardInput(links, s);
        transport->write(links, s, links.request.data(), n);
    }
    int result = WaitReplyHeader(links);
    if (result == 1 && link.replyHeader.payloadLength > 0)
        result = WaitReplyPayload(links);
    return result;
}

int WaitReplyHeader(LinkState& links)
{
    const int s = CurrentSlot(links);
    ExchangeState& ex = links.exchange;
    bool timedOut = false;
    if (const SlotTransport* transport = TransportOf(links, s)) {
        timedOut = WaitForBytes(links, *transport, s, kFrameHeaderSize, kReplyHeaderWait);
        // Taken after a time-out too: a serial read takes what still comes
        // within the port's read time-out, and its bytes are not used.
        ex.portErrorStatus = transport->takeHeader(links, s);
    }
    if (timedOut || ex.portErrorStatus > 0)
        return -1;
    return TakeReplyHeader(links, s);
}

int WaitReplyPayload(LinkState& links)
{
    const int s = CurrentSlot(links);
    SlotLink& link = SlotOf(links, s);
    ExchangeState& ex = links.exchange;
    // At most the 1016 bytes behind the header: CheckReplyHeader refuses more.
    const int length = std::min<int>(link.replyHeader.payloadLength, kPayloadAreaSize);
    bool timedOut = false;
    if (const SlotTransport* transport = TransportOf(links, s)) {
        timedOut = WaitForBytes(links, *transport, s, transport->countForPayload(length),
                                kReplyPayloadWait);
        ex.portErrorStatus = transport->takePayload(links, s, length, false);
    }
    if (timedOut || ex.portErrorStatus > 0)
        return -1;
    return TakeReplyPayload(links, s);
}

int StopStreamExchange(LinkState& links)
{
    BuildRequest(links.request, kCommandStream, 0, 0, 0);
    return ExchangeRequest(links, kRequestHeaderBytes);
}

int CheckSensor(LinkState& links)
{
    const int s = CurrentSlot(links);
    ExchangeState& ex = links.exchange;
    StopStreamExchange(links);
    BuildRequest(links.request, kCommandCheck, 0, 0, 0);
    if (ExchangeRequest(links, kRequestHeaderBytes) == 1) {
        ex.checkResult = 1;
        ex.checkText = CheckTextOf(links, s);
    } else {
        ex.checkResult = 0;
    }
    return ex.checkResult;
}
