// Callbacks of the connection set-up panel. Every control shows a help text
// under "INFO!" when it is right-clicked.
#include "config/config_panels.h"
#include "connection/connection_setup.h"
#include "link/link_state.h"
#include "ui/callback_table.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

namespace {

constexpr const char* kHelpTitle = "INFO!";

// Shows the help text on a right click; true when the event was one.
bool ShowHelpOnRightClick(int event, const char* text)
{
    if (event != EVENT_RIGHT_CLICK)
        return false;
    MessagePopup(kHelpTitle, text);
    return true;
}

} // namespace

int CBF_COMCONFP(int, int event, void*, int, int)
{
    if (event == EVENT_CLOSE)
        RemovePopup(0); // this panel, over the sensor configuration panel
    return 0;
}

int CBF_EditConfComProtocol(int, int, int event, void*, int, int)
{
    if (!ShowHelpOnRightClick(event, " Select RS232 or TCP/IP Interface. ") &&
        event == EVENT_COMMIT)
        ApplyTestProtocolRule();
    return 0;
}

int CBF_EditSelectConfComPort(int, int, int event, void*, int, int)
{
    ShowHelpOnRightClick(event, " Select a serial COM-PORT.");
    return 0;
}

int CBF_EditSelectConfBaudrate(int, int, int event, void*, int, int)
{
    ShowHelpOnRightClick(event, "Select the Baudrate for data transfer. \n\n"
                                "Attention! Sensor and user surface \n"
                                "must work with the same Baudrate. ");
    return 0;
}

int CBF_StringConfIpAdress(int, int, int event, void*, int, int)
{
    if (!ShowHelpOnRightClick(event, " Select a Server by name or IP address.") &&
        event == EVENT_COMMIT)
        RecordAddressInHistory();
    return 0;
}

int CBF_StringConfPortNumber(int, int, int event, void*, int, int)
{
    ShowHelpOnRightClick(event, " Select a port number.");
    return 0;
}

int CBF_ButtonConfTryToConnect(int panel, int control, int event, void*, int, int)
{
    if (ShowHelpOnRightClick(event, " Try to connect sensor.") || event != EVENT_COMMIT)
        return 0;
    // Dimmed while the trial waits for the sensor, so it cannot start again inside itself.
    SetCtrlAttribute(panel, control, ATTR_DIMMED, 1);
    Links().currentSlot = 0;
    TryConnection();
    SetCtrlAttribute(panel, control, ATTR_DIMMED, 0);
    return 0;
}

int CBF_ButtonAssignConSetToSensor(int, int, int event, void*, int, int)
{
    if (ShowHelpOnRightClick(event, " Accept settings and close panel.") || event != EVENT_COMMIT)
        return 0;
    AssignConnectionSet();
    ShowConnectionDetails();
    ApplyProtocolVisibilityRule();
    RemovePopup(0);
    return 0;
}

int CBF_DispStatus(int, int, int event, void*, int, int)
{
    ShowHelpOnRightClick(event, " Displays serial interface status messages.");
    return 0;
}
