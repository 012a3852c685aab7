// Rules of the sensor slot panels: what an enabled or disabled sensor shows on
// its slot panel and on the main window's sensor display and summary panels,
// the names and connection details those displays show, and the link state's
// copies of the enable flag, protocol, COM port and IP address. Also the
// protocol rule of the connection set-up panel.
#include "config/config_panels.h"

#include "core/configuration/config_record.h"
#include "core/text/texts.h"
#include "link/link_state.h"
#include "link/ports/com_port_paths.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QString>
#include <QWidget>

#include <cstdint>

namespace {

std::size_t Index(int slot)
{
    return static_cast<std::size_t>(slot);
}

int SlotPanelOf(int slot)
{
    return Panels().sensorSlot[Index(slot)];
}
int DisplayOf(int slot)
{
    return Panels().sensorDisplay[Index(slot)];
}
int SummaryOf(int slot)
{
    return Panels().sensorSummary[Index(slot)];
}

int IntOf(int panel, int control)
{
    int value = 0;
    GetCtrlVal(panel, control, value);
    return value;
}

std::string TextOf(int panel, int control)
{
    std::string text;
    GetCtrlVal(panel, control, text);
    return text;
}

void Show(int panel, int control, bool shown)
{
    SetCtrlAttribute(panel, control, ATTR_VISIBLE, shown ? 1 : 0);
}

// The COM port display tells, beside the number it shows, which device the
// number stands for (its tool tip; the display itself is too narrow for it).
void DescribeComPort(int panel, int comPort)
{
    QWidget* display = ControlWidget(panel, PAGEPC4_COMPORT);
    if (display == nullptr)
        return;
    const QString description = QString::fromStdString(ComPortDescription(comPort));
    display->setToolTip(description);
    display->setAccessibleDescription(description);
}

} // namespace

int SensorSlotOfPanel(int panel)
{
    if (panel <= 0)
        return 0;
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        if (SlotPanelOf(slot) == panel)
            return slot;
    }
    return 0;
}

std::string ComPortDescription(int comPort)
{
    return "COM" + std::to_string(comPort) + " = " + Links().serial.comPorts().devicePath(comPort);
}

void ApplySensorEnableRule(int slotPanel)
{
    const int slot = SensorSlotOfPanel(slotPanel);
    if (slot == 0)
        return;
    const bool shown = IntOf(slotPanel, SLOTP_ENABLE) != 0;

    Show(slotPanel, SLOTP_NAME, shown);
    Show(slotPanel, SLOTP_CONNECTION, shown);

    const int display = DisplayOf(slot);
    Show(display, PAGEPC4_SAMPLES, shown);
    for (int n = 1; n <= kDataValues; ++n)
        Show(display, PAGEPC4_DATA(n), shown);
    Show(display, PAGEPC4_IPADDRESS, shown);
    Show(display, PAGEPC4_COMPORT, shown);
    Show(display, PAGEPC4_STATUS, shown);

    const int summary = SummaryOf(slot);
    if (!shown) {
        Show(display, PAGEPC4_FAILURE, false);
        Show(summary, PAGEPC8_FAILURE, false);
    }
    Show(summary, PAGEPC8_DECORATION, shown);
    Show(summary, PAGEPC8_SAMPLES, shown);
    Show(summary, PAGEPC8_STATUS, shown);

    // The serial and TCP fields and displays end as these two leave them.
    ShowConnectionDetails();
    ApplyProtocolVisibilityRule();
}

void CopySensorNames()
{
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        const std::string name = TextOf(SlotPanelOf(slot), SLOTP_NAME);
        SetCtrlVal(DisplayOf(slot), PAGEPC4_NAME, name);
        SetCtrlVal(SummaryOf(slot), PAGEPC8_NAME, name);
    }
}

void ShowConnectionDetails()
{
    const ComPortTableUse comPorts(
        Links().serial.comPorts()); // ComPorts.cfg read once for all eight slots
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        const int panel = SlotPanelOf(slot);
        SlotLink& link = Links().slot[Index(slot)];
        link.comPort = static_cast<std::uint16_t>(IntOf(panel, SLOTP_COMPORT));
        link.ipAddress = CutToCapacity(TextOf(panel, SLOTP_IPADDRESS), kIpAddressCapacity);
        const int display = DisplayOf(slot);
        SetCtrlVal(display, PAGEPC4_COMPORT, static_cast<int>(link.comPort));
        SetCtrlVal(display, PAGEPC4_IPADDRESS, link.ipAddress);
        DescribeComPort(display, link.comPort);
    }
}

void ApplyProtocolVisibilityRule()
{
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        const int panel = SlotPanelOf(slot);
        SlotLink& link = Links().slot[Index(slot)];
        link.active = IntOf(panel, SLOTP_ENABLE);
        link.protocol = static_cast<std::uint16_t>(IntOf(panel, SLOTP_PROTOCOL));
        // Any protocol but RS-232 counts as TCP here.
        const bool serial = link.active == 1 && link.protocol == kProtocolRs232;
        const bool tcp = link.active == 1 && link.protocol != kProtocolRs232;

        Show(panel, SLOTP_COMPORT, serial);
        Show(panel, SLOTP_BAUDRATE, serial);
        Show(panel, SLOTP_IPADDRESS, tcp);
        Show(panel, SLOTP_PORTNUMBER, tcp);

        const int display = DisplayOf(slot);
        Show(display, PAGEPC4_COMPORT, serial);
        Show(display, PAGEPC4_IPADDRESS, tcp);
    }
}

void ApplyTestProtocolRule()
{
    const int panel = Panels().connectionSetup;
    const int protocol = IntOf(panel, COMCONFP_PROTOCOL);
    SlotOf(0).protocol = static_cast<std::uint16_t>(protocol);
    if (protocol != kProtocolRs232 && protocol != kProtocolTcp)
        return; // an unknown protocol leaves the panel as it is
    const bool serial = protocol == kProtocolRs232;
    Show(panel, COMCONFP_COMPORT, serial);
    Show(panel, COMCONFP_BAUDRATE, serial);
    // The IP address control may be a combo box: its drop-down list goes with it.
    Show(panel, COMCONFP_IPADDRESS, !serial);
    Show(panel, COMCONFP_PORTNUMBER, !serial);
}
