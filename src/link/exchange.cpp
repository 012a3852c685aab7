#include "link/exchange.h"

#include "core/frame/frame.h"
#include "core/runtime/runtime.h"
#include "core/text/texts.h"
#include "link/frame_assembler.h"
#include "link/link_state.h"
#include "link/slot_transport.h"
#include "link/transport.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {

int CurrentSlot(const LinkState& links)
{
    return IsLinkSlot(links.currentSlot) ? links.currentSlot : 0;
}

// Waits until the bytes of the slot's next step have arrived or `limit`
// seconds have passed. True on time-out.
// Every pass processes events, then tests the time before the bytes; after
// the loop bytes that arrived in the last pass still win. A pass that finds
// the bytes already there does not wait for events first.
bool WaitForStep(LinkState& links, const SlotTransport& transport, int slot, double limit)
{
    ExchangeState& ex = links.exchange;
    bool timedOut = false;
    bool ready = false;
    ex.waitStart = Timer();
    for (;;) {
        if (!transport.stepReady(links, slot))
            ProcessSystemEventsFor(limit - (Timer() - ex.waitStart));
        ready = transport.stepReady(links, slot);
        ex.elapsed = Timer() - ex.waitStart;
        if (ex.elapsed > limit) {
            timedOut = true;
            break;
        }
        if (ready)
            break;
    }
    if (ready)
        timedOut = false;
    return timedOut;
}

// Waits for the next step of the current slot (its header, or the payload
// the header announced) and takes it. After a time-out the step's bytes are
// still brought in (a serial read takes what comes within the port's read
// time-out) but not looked at, as after a port error: -1 then, with the
// slot's reply header record as it was.
int WaitForReplyStep(LinkState& links, double limit, FrameStep& step)
{
    const int s = CurrentSlot(links);
    ExchangeState& ex = links.exchange;
    bool timedOut = false;
    if (const SlotTransport* transport = TransportOf(links, s)) {
        timedOut = WaitForStep(links, *transport, s, limit);
        ex.portErrorStatus = transport->bringStep(links, s);
    }
    if (timedOut || ex.portErrorStatus > 0)
        return -1;
    step = SlotOf(links, s).frames.next();
    return step.kind == FrameStepKind::HeaderAccepted || step.kind == FrameStepKind::FrameAccepted
               ? 1
               : -1;
}

// Keeps the reply just taken and the bytes held behind it (ExchangeState::reply).
void KeepReply(ExchangeState& ex, const FrameAssembler& frames, const FrameStep& last)
{
    std::span<const std::uint8_t> frame = frames.bytes(); // the header is still held
    std::span<const std::uint8_t> behind;
    if (!frames.awaitingPayload()) {
        frame = last.frame;
        behind = frames.bytes();
    }
    auto at = std::copy(frame.begin(), frame.end(), ex.reply.begin());
    const auto room = static_cast<std::size_t>(ex.reply.end() - at);
    at = std::copy_n(behind.begin(), std::min(behind.size(), room), at);
    std::fill(at, ex.reply.end(), std::uint8_t{0});
}

} // namespace

std::string CheckTextOf(std::span<const std::uint8_t> reply)
{
    if (reply.size() <= static_cast<std::size_t>(kFrameHeaderSize))
        return {};
    const auto begin = reply.begin() + kFrameHeaderSize;
    const auto end = std::find(begin, reply.end(), std::uint8_t{0});
    return CutToCapacity(std::string(begin, end), kCheckTextCapacity);
}

int ExchangeRequest(LinkState& links, int byteCount)
{
    const int s = CurrentSlot(links);
    SlotLink& link = SlotOf(links, s);
    ExchangeState& ex = links.exchange;
    ex.reply.fill(0);
    ex.portErrorStatus = 0;
    const int n = std::clamp(byteCount, 0, kRequestBufferSize);
    DiscardSlotInput(links, s);
    const SlotTransport* transport = TransportOf(links, s);
    if (transport != nullptr)
        transport->write(links, s, links.request.data(), n);
    // One reply per request: what a refusal drops does not matter, the next
    // request starts from an empty slot.
    link.frames.setPolicy(
        {transport != nullptr ? transport->frameLink() : FrameLink::Tcp, FrameCycle::Poll});

    FrameStep step;
    int result = WaitForReplyStep(links, kReplyHeaderWait, step);
    if (result == 1 && step.header.payloadLength > 0)
        result = WaitForReplyStep(links, kReplyPayloadWait, step);
    if (result == 1)
        KeepReply(ex, link.frames, step);
    return result;
}

int StopStreamExchange(LinkState& links)
{
    BuildRequest(links.request, kCommandStream, 0, 0, 0);
    return ExchangeRequest(links, kRequestHeaderBytes);
}

int CheckSensor(LinkState& links)
{
    ExchangeState& ex = links.exchange;
    StopStreamExchange(links);
    BuildRequest(links.request, kCommandCheck, 0, 0, 0);
    if (ExchangeRequest(links, kRequestHeaderBytes) == 1) {
        ex.checkResult = 1;
        ex.checkText = CheckTextOf(ex.reply);
    } else {
        ex.checkResult = 0;
    }
    return ex.checkResult;
}
