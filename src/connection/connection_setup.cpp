// The connection set-up panel's operations: a connection trial on slot 0, the
// assignment of the panel's settings to a sensor slot panel, and the address
// history of its IP address control.
#include "connection/connection_setup.h"

#include "core/configuration/config_record.h"
#include "core/text/texts.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/ports/tcp_client.h"
#include "link/slot_transport.h"
#include "link/transport.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <cstdint>
#include <string>

namespace {

constexpr const char* kTryText = "TRY";
// Shown in place of the check text when the sensor did not answer the check.
constexpr const char* kCheckTimeoutText = "TIMEOUT";

// The connection set-up panel's controls as one record. The port number stays text here and is
// parsed into slot 0 only by TryConnection.
struct PanelSettings {
    int protocol = 0;
    int comPort = 0;
    int baudRateIndex = 0;
    std::string ipAddress;
    std::string portNumberText;
};

// Both texts are cut to their capacities, so slot 0 and a target slot panel get the same shortened
// address and port text.
PanelSettings ReadPanelSettings(int panel)
{
    PanelSettings settings;
    GetCtrlVal(panel, COMCONFP_PROTOCOL, settings.protocol);
    GetCtrlVal(panel, COMCONFP_COMPORT, settings.comPort);
    GetCtrlVal(panel, COMCONFP_BAUDRATE, settings.baudRateIndex);
    GetCtrlVal(panel, COMCONFP_IPADDRESS, settings.ipAddress);
    GetCtrlVal(panel, COMCONFP_PORTNUMBER, settings.portNumberText);
    settings.ipAddress = CutToCapacity(settings.ipAddress, kIpAddressCapacity);
    settings.portNumberText = CutToCapacity(settings.portNumberText, capacity::kPortNumber);
    return settings;
}

// Protocol, COM port, baud rate index and IP address into slot 0.
void TakeIntoSlotZero(const PanelSettings& settings)
{
    SlotLink& link = SlotOf(0);
    link.protocol = static_cast<std::uint16_t>(settings.protocol);
    link.comPort = static_cast<std::uint16_t>(settings.comPort);
    link.baudRateIndex = static_cast<std::uint16_t>(settings.baudRateIndex);
    link.ipAddress = settings.ipAddress;
}

} // namespace

void ShowLinkError()
{
    SetCtrlVal(Panels().connectionSetup, COMCONFP_STATUS, Links().linkErrorText);
}

void ShowCheckOutcome(bool answered)
{
    SetCtrlVal(Panels().connectionSetup, COMCONFP_STATUS,
               answered ? TheExchangeState().checkText : std::string(kCheckTimeoutText));
}

void CheckConnection()
{
    ShowCheckOutcome(CheckSensor(Links()) == 1);
}

void TryConnection()
{
    const int panel = Panels().connectionSetup;
    // Every branch below overwrites this "TRY" with the link error, the check text or "TIMEOUT".
    SetCtrlVal(panel, COMCONFP_STATUS, kTryText);

    const PanelSettings settings = ReadPanelSettings(panel);
    TakeIntoSlotZero(settings);
    SlotLink& link = SlotOf(0);
    // Only the trial parses the port number into slot 0; AssignConnectionSet copies just the text
    // to the slot panel.
    link.portNumber = PortNumberFromText(settings.portNumberText);

    Links().currentSlot = 0;
    // With no transport for slot 0, nothing is opened, and the branch below goes by lastLinkStatus
    // as it already stands.
    if (const SlotTransport* transport = TransportOf(Links(), 0))
        transport->open(Links());

    // A negative status from the open shows the error text, and no check request is sent.
    if (Links().lastLinkStatus < 0)
        ShowLinkError();
    else
        CheckConnection();

    // The serial port of the trial stays open; its TCP conversation does not.
    if (link.connected > 0) {
        DisconnectFromTCPServer(Links().tcp, link.tcpHandle);
        link.connected = 0;
    }
}

void AssignConnectionSet()
{
    // Slot 0 takes the panel's settings as in a trial, whichever slot is the target.
    Links().currentSlot = 0;
    const int panel = Panels().connectionSetup;
    std::string target;
    GetCtrlVal(panel, COMCONFP_TARGET, target);
    const PanelSettings settings = ReadPanelSettings(panel);
    TakeIntoSlotZero(settings);

    // The target display's text is compared with every slot caption. With no match, no slot panel
    // changes, though slot 0 has still taken the settings.
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        if (target != SlotCaption(slot))
            continue;
        const int slotPanel = Panels().sensorSlot[static_cast<std::size_t>(slot)];
        SetCtrlVal(slotPanel, SLOTP_PROTOCOL, settings.protocol);
        SetCtrlVal(slotPanel, SLOTP_COMPORT, settings.comPort);
        SetCtrlVal(slotPanel, SLOTP_BAUDRATE, settings.baudRateIndex);
        SetCtrlVal(slotPanel, SLOTP_IPADDRESS, settings.ipAddress);
        SetCtrlVal(slotPanel, SLOTP_PORTNUMBER, settings.portNumberText);
    }
}

void RecordAddressInHistory()
{
    const int panel = Panels().connectionSetup;
    std::string address;
    GetCtrlVal(panel, COMCONFP_IPADDRESS, address);
    address = CutToCapacity(address, kIpAddressCapacity);
    SlotOf(0).ipAddress = address;

    // An address already in the history is deleted first, so inserting it at index 0 moves it to
    // the top instead of duplicating it.
    int index = -1;
    if (Combo_GetIndexFromValue(panel, COMCONFP_IPADDRESS, index, address) >= 0 && index >= 0)
        Combo_DeleteComboItem(panel, COMCONFP_IPADDRESS, index, 1);
    Combo_InsertComboItem(panel, COMCONFP_IPADDRESS, 0, address);

    // Example: with 11 entries, the entry at index kAddressHistoryLength (the 11th) is removed. If
    // the count query fails, the list is left as it is.
    int entries = 0;
    if (Combo_GetComboAttribute(panel, COMCONFP_IPADDRESS, COMBO_ATTR_ITEM_COUNT, entries) >= 0 &&
        entries > kAddressHistoryLength)
        Combo_DeleteComboItem(panel, COMCONFP_IPADDRESS, kAddressHistoryLength, -1);
}
