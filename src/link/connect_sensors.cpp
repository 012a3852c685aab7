// The connection step of a recording run: every active sensor slot is opened
// and checked before the output files are created; the operator decides
// whether the run goes on without a sensor that does not answer.
#include "config/config_record.h"
#include "link/connection_setup.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/transport.h"
#include "shell/panel_ids.h"
#include "shell/panel_registry.h"
#include "shell/platform/ui_platform.h"

#include <string>

namespace {

constexpr const char* kTryText = "TRY";
constexpr const char* kFailureText = "CONNECTION FAILURE";

void ShowSlotStatus(int slot, const std::string& text)
{
    const auto i = static_cast<std::size_t>(slot);
    SetCtrlVal(Panels().sensorDisplay[i], PAGEPC4_STATUS, text);
    SetCtrlVal(Panels().sensorSummary[i], PAGEPC8_STATUS, text);
}

void ShowFailureIndicators(int slot)
{
    const auto i = static_cast<std::size_t>(slot);
    SetCtrlAttribute(Panels().sensorDisplay[i], PAGEPC4_FAILURE, ATTR_VISIBLE, 1);
    SetCtrlAttribute(Panels().sensorSummary[i], PAGEPC8_FAILURE, ATTR_VISIBLE, 1);
}

// Asks whether the run goes on without the slot's sensor; 1 yes, 0 no.
int ProceedWithout(int slot)
{
    std::string name;
    GetCtrlVal(Panels().sensorDisplay[static_cast<std::size_t>(slot)], PAGEPC4_NAME, name);
    return ConfirmPopup("ATTENTION!", "Can not establish connection to Sensor:\n" + name +
                                          "\nPlease check connection or disable sensor."
                                          "\n\nDo you want to proceed anyway?");
}

} // namespace

int ConnectEnabledSensors()
{
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        SlotLink& link = SlotOf(slot);
        if (link.active != 1)
            continue;
        ShowSlotStatus(slot, kTryText);

        Links().currentSlot = slot;
        if (link.protocol == kProtocolRs232)
            OpenSerialLink();
        else if (link.protocol == kProtocolTcp)
            OpenTcpLink();
        CheckConnection(); // also after a failed open: it then fails by time-out

        if (TheExchangeState().checkResult == 1) {
            ShowSlotStatus(slot, TheExchangeState().checkText);
            continue;
        }
        ShowSlotStatus(slot, kFailureText);
        ShowFailureIndicators(slot);
        if (ProceedWithout(slot) != 1)
            return 0;
        link.active = 0;
    }
    return 1;
}
