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

int CurrentSlot()
{
    return IsLinkSlot(Links().currentSlot) ? Links().currentSlot : 0;
}

// Waits until the slot's receive count reaches `needed` bytes or `limit`
// seconds have passed. True on time-out.
// Every pass processes events, then tests the time before the count; after
// the loop a count that reached `needed` in the last pass still wins. A pass
// that finds the bytes already there does not wait for events first.
bool WaitForBytes(SlotTransport& transport, int slot, int needed, double limit)
{
    ExchangeState& ex = TheExchangeState();
    SlotLink& link = SlotOf(slot);
    bool timedOut = false;
    ex.waitStart = Timer();
    for (;;) {
        transport.refreshCount(slot, needed);
        if (link.receiveCount < needed)
            ProcessSystemEventsFor(limit - (Timer() - ex.waitStart));
        transport.refreshCount(slot, needed);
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

ExchangeState& TheExchangeState()
{
    static ExchangeState state;
    return state;
}

int TakeReplyHeader(int slot)
{
    SlotLink& link = SlotOf(slot);
    return CheckReplyHeader(link.receiveBuffer.data(), link.replyHeader);
}

int TakeReplyPayload(int slot)
{
    SlotLink& link = SlotOf(slot);
    const std::uint16_t length = std::min<std::uint16_t>(link.replyHeader.payloadLength,
                                                         kReceiveBufferSize - kFrameHeaderSize);
    return CheckReplyPayload(link.receiveBuffer.data() + kFrameHeaderSize, length,
                             link.replyHeader.payloadChecksum);
}

std::string CheckTextOf(int slot)
{
    const SlotLink& link = SlotOf(slot);
    const auto begin = link.receiveBuffer.begin() + kFrameHeaderSize;
    const auto end = std::find(begin, link.receiveBuffer.end(), std::uint8_t{0});
    const std::string text(begin, end);
    return CutToCapacity(text, kCheckTextCapacity);
}

int ExchangeRequest(int byteCount)
{
    const int s = CurrentSlot();
    SlotLink& link = SlotOf(s);
    link.receiveBuffer.fill(0);
    TheExchangeState().portErrorStatus = 0;
    const int n = std::clamp(byteCount, 0, kRequestBufferSize);
    if (SlotTransport* transport = TransportOf(s)) {
        transport->discardInput(s);
        transport->write(s, RequestBuffer().data(), n);
    }
    int result = WaitReplyHeader();
    if (result == 1 && link.replyHeader.payloadLength > 0)
        result = WaitReplyPayload();
    return result;
}

int WaitReplyHeader()
{
    const int s = CurrentSlot();
    ExchangeState& ex = TheExchangeState();
    bool timedOut = false;
    if (SlotTransport* transport = TransportOf(s)) {
        timedOut = WaitForBytes(*transport, s, kFrameHeaderSize, kReplyHeaderWait);
        // Taken after a time-out too: a serial read takes what still comes
        // within the port's read time-out, and its bytes are not used.
        ex.portErrorStatus = transport->takeHeader(s);
    }
    if (timedOut || ex.portErrorStatus > 0)
        return -1;
    return TakeReplyHeader(s);
}

int WaitReplyPayload()
{
    const int s = CurrentSlot();
    SlotLink& link = SlotOf(s);
    ExchangeState& ex = TheExchangeState();
    // At most the 1016 bytes behind the header: CheckReplyHeader refuses more.
    const int length = std::min<int>(link.replyHeader.payloadLength, kPayloadAreaSize);
    bool timedOut = false;
    if (SlotTransport* transport = TransportOf(s)) {
        timedOut =
            WaitForBytes(*transport, s, transport->countForPayload(length), kReplyPayloadWait);
        ex.portErrorStatus = transport->takePayload(s, length, false);
    }
    if (timedOut || ex.portErrorStatus > 0)
        return -1;
    return TakeReplyPayload(s);
}

int StopStreamExchange()
{
    BuildRequest(kCommandStream, 0, 0, 0);
    return ExchangeRequest(kRequestHeaderBytes);
}

int CheckSensor()
{
    const int s = CurrentSlot();
    ExchangeState& ex = TheExchangeState();
    StopStreamExchange();
    BuildRequest(kCommandCheck, 0, 0, 0);
    if (ExchangeRequest(kRequestHeaderBytes) == 1) {
        ex.checkResult = 1;
        ex.checkText = CheckTextOf(s);
    } else {
        ex.checkResult = 0;
    }
    return ex.checkResult;
}
