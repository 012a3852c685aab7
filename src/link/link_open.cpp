/*
 * Opens the current slot's serial port or TCP conversation, sends the built request to every
 * active slot, and closes every link. Each open records its status in the shared link state and,
 * on failure, a clipped error text. OpenSerialLink and OpenTcpLink act on Links().currentSlot.
 * BroadcastRequest sends whatever RequestBuffer holds, so BuildRequest must run before it, as
 * CloseAllLinks does before it broadcasts.
 */
#include "link/frame.h"
#include "link/link_errors.h"
#include "link/link_state.h"
#include "link/platform/serial_port.h"
#include "link/platform/tcp_client.h"
#include "link/transport.h"
#include "recording/run_state.h"
#include "shell/platform/ui_platform.h"
#include "shell/texts.h"

#include <algorithm>

namespace {

// Indexed by a slot's baudRateIndex; BaudRateForIndex gives 115200 for any index outside 0..4.
constexpr long kBaudRates[] = {9600, 19200, 38400, 57600, 115200};

void SetLinkError(const std::string& text)
{
    Links().linkErrorText = CutToCapacity(text, kLinkErrorTextCapacity);
}

void Disconnect(SlotLink& link)
{
    // Only a positive connected flag leads to a disconnect, so a slot that never connected is left
    // as it is, and the flag ends at 0 either way.
    if (link.connected > 0) {
        DisconnectFromTCPServer(link.tcpHandle);
        link.connected = 0;
    }
}

} // namespace

long BaudRateForIndex(int index)
{
    if (index >= 0 && index < static_cast<int>(std::size(kBaudRates)))
        return kBaudRates[index];
    // Example: index 5 or -1 gives 115200, the same rate as index 4.
    return 115200;
}

void OpenSerialLink()
{
    SlotLink& link = SlotOf(Links().currentSlot);
    const int port = link.comPort;
    // Any earlier open of the same port number is closed before the reopen.
    CloseCom(port);
    // The arguments are an empty device name, parity 0 (none), 8 data bits and 1 stop bit; both
    // queues are kSerialQueueSize bytes.
    const int status = OpenComConfig(port, "", BaudRateForIndex(link.baudRateIndex), 0, 8, 1,
                                     kSerialQueueSize, kSerialQueueSize);
    Links().lastLinkStatus = status;
    // On failure the time-out, the queue flushes and the CTS mode below are all skipped.
    if (status < 0) {
        SetLinkError(SerialErrorText(status));
        return;
    }
    SetComTime(port, kSerialReadTimeout);
    FlushInQ(port);
    FlushOutQ(port);
    // Mode 0 is no hardware flow control.
    SetCTSMode(port, 0);
}

void OpenTcpLink()
{
    // Slot 0 also stands for an out-of-range current slot. Connecting slot 0 first disconnects
    // every slot; connecting any other slot disconnects only that slot.
    const int s = IsLinkSlot(Links().currentSlot) ? Links().currentSlot : 0;
    if (s == 0) {
        for (SlotLink& link : Links().slot)
            Disconnect(link);
    } else {
        Disconnect(SlotOf(s));
    }

    SlotLink& link = SlotOf(s);
    // The wait cursor stays on across the blocking connect, which can last up to kTcpTimeoutMs.
    SetWaitCursor(1);
    const int status = ConnectToTCPServer(link.tcpHandle, link.portNumber, link.ipAddress,
                                          SlotTcpCallback(s), nullptr, kTcpTimeoutMs);
    // Auto disconnect mode is set only when the connect returned exactly 0.
    if (status == 0)
        SetTCPDisconnectMode(link.tcpHandle, TCP_DISCONNECT_AUTO);
    SetWaitCursor(0);

    Links().lastLinkStatus = status;
    // A failed connect also clears active, so later broadcasts and polling passes skip this slot.
    if (status < 0) {
        SetLinkError(TcpErrorText(status));
        link.connected = 0;
        link.active = 0;
        return;
    }
    link.connected = 1;
    // Bytes that came with the connect were left waiting while the slot was
    // not yet connected.
    ResumeTCPDataReady(link.tcpHandle);
}

void BroadcastRequest()
{
    const std::uint8_t* request = RequestBuffer().data();
    // Slot 0 is never sent to; among slots 1 to 8, only those whose active is exactly 1 are.
    for (int s = 1; s < kLinkSlots; ++s) {
        SlotLink& link = SlotOf(s);
        if (link.active != 1)
            continue;
        // The receive buffer is zeroed before each request, so nothing of the previous reply stays
        // in it.
        link.receiveBuffer.fill(0);
        if (link.protocol == kProtocolRs232) {
            // Both queues are emptied before the write, so the input left to read is what arrives
            // after the request.
            FlushInQ(link.comPort);
            FlushOutQ(link.comPort);
            ComWrt(link.comPort, request, kRequestHeaderBytes);
            // Pending events run after each serial write, before the next slot is served.
            ProcessSystemEvents();
        } else if (link.protocol == kProtocolTcp) {
            // A TCP slot has its receive count reset even when it is not connected; the write
            // itself happens only while connected is 1.
            ResetReceiveCount(s);
            if (link.connected == 1)
                ClientTCPWrite(link.tcpHandle, request, kRequestHeaderBytes, kTcpTimeoutMs);
        }
    }
}

void CloseAllLinks(int stopStream)
{
    // Only in record mode 2, and only when stopStream is 1, a stream command with zero arguments
    // goes to every active slot before the links close.
    if (TheRunState().recordMode == 2 && stopStream == 1) {
        BuildRequest(kCommandStream, 0, 0, 0);
        BroadcastRequest();
    }
    // Every slot, slot 0 included and active or not, is disconnected and has its COM port closed.
    for (SlotLink& link : Links().slot) {
        Disconnect(link);
        CloseCom(link.comPort);
    }
}
