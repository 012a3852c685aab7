#include "link/exchange.h"

#include "link/frame.h"
#include "link/link_state.h"
#include "link/platform/serial_port.h"
#include "link/platform/tcp_client.h"
#include "link/transport.h"
#include "shell/panel_ids.h"
#include "shell/panel_registry.h"
#include "shell/platform/ui_platform.h"
#include "shell/texts.h"

#include <algorithm>
#include <span>

namespace {

constexpr const char* kCheckTimeoutText = "TIMEOUT";

int CurrentSlot()
{
    return IsLinkSlot(Links().currentSlot) ? Links().currentSlot : 0;
}

// Waits until the slot holds `needed` bytes (serial: in its input queue; TCP:
// in its receive buffer) or `limit` seconds have passed. True on time-out.
// Every pass processes events, then tests the time before the count; after
// the loop a count that reached `needed` in the last pass still wins. A pass
// that finds the bytes already there does not wait for events first.
bool WaitForBytes(int slot, int needed, double limit)
{
    ExchangeState& ex = TheExchangeState();
    SlotLink& link = SlotOf(slot);
    const bool serial = link.protocol == kProtocolRs232;
    bool timedOut = false;
    ex.waitStart = Timer();
    for (;;) {
        if (serial)
            link.receiveCount = GetInQLen(link.comPort);
        if (link.receiveCount < needed)
            ProcessSystemEvents();
        if (serial)
            link.receiveCount = GetInQLen(link.comPort);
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
    const std::uint8_t* request = RequestBuffer().data();
    if (link.protocol == kProtocolRs232) {
        FlushInQ(link.comPort);
        FlushOutQ(link.comPort);
        ComWrt(link.comPort, request, n);
    } else if (link.protocol == kProtocolTcp) {
        ResetReceiveCount(s);
        ClientTCPWrite(link.tcpHandle, request, n, kTcpTimeoutMs);
    }
    int result = WaitReplyHeader();
    if (result == 1 && link.replyHeader.payloadLength > 0)
        result = WaitReplyPayload();
    return result;
}

int WaitReplyHeader()
{
    const int s = CurrentSlot();
    SlotLink& link = SlotOf(s);
    ExchangeState& ex = TheExchangeState();
    bool timedOut = false;
    if (link.protocol == kProtocolRs232) {
        timedOut = WaitForBytes(s, kFrameHeaderSize, kReplyHeaderWait);
        ex.portErrorStatus = GetComStat(link.comPort);
        // Read after a time-out too: it takes what still comes within the
        // port's read time-out, and its bytes are not used.
        ComRd(link.comPort, std::span(link.receiveBuffer).first(kFrameHeaderSize),
              kFrameHeaderSize);
    } else if (link.protocol == kProtocolTcp) {
        timedOut = WaitForBytes(s, kFrameHeaderSize, kReplyHeaderWait);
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
    if (link.protocol == kProtocolRs232) {
        timedOut = WaitForBytes(s, length, kReplyPayloadWait);
        ex.portErrorStatus = GetComStat(link.comPort);
        ComRd(link.comPort, std::span(link.receiveBuffer).subspan(kFrameHeaderSize), length);
    } else if (link.protocol == kProtocolTcp) {
        timedOut = WaitForBytes(s, kFrameHeaderSize + length, kReplyPayloadWait);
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

void CheckConnection()
{
    const int s = CurrentSlot();
    ExchangeState& ex = TheExchangeState();
    StopStreamExchange();
    BuildRequest(kCommandCheck, 0, 0, 0);
    const int status = Panels().connectionSetup;
    if (ExchangeRequest(kRequestHeaderBytes) == 1) {
        ex.checkResult = 1;
        ex.checkText = CheckTextOf(s);
        SetCtrlVal(status, COMCONFP_STATUS, ex.checkText);
    } else {
        ex.checkResult = 0;
        SetCtrlVal(status, COMCONFP_STATUS, kCheckTimeoutText);
    }
}
