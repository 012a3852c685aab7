// The connection step of a recording run: every active sensor slot is opened
// and checked before the output files are created; the operator decides
// whether the run goes on without a sensor that does not answer.
#include "connection/connection_setup.h"
#include "core/configuration/config_record.h"
#include "core/readings/reading_sinks.h"
#include "core/text/run_texts.h"
#include "display/value_displays.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/ports/com_port_paths.h"
#include "link/slot_transport.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <string>

namespace {

constexpr const char* kTryText = "TRY";
constexpr const char* kFailureText = "CONNECTION FAILURE";

// Asks whether the run goes on without the slot's sensor; 1 yes, 0 no.
int ProceedWithout(int slot)
{
    std::string name;
    GetCtrlVal(Panels().sensorDisplay[static_cast<std::size_t>(slot)], PAGEPC4_NAME, name);
    return ConfirmPopup("ATTENTION!",
                        ConnectionFailureText(name) + "\n\nDo you want to proceed anyway?");
}

} // namespace

int ConnectEnabledSensors()
{
    const ComPortTableUse comPorts(
        Links().serial.comPorts()); // ComPorts.cfg read once for every serial sensor
    for (int slot = 1; slot <= kSensorSlots; ++slot) {
        SlotLink& link = SlotOf(slot);
        if (link.active != 1)
            continue;
        ShowSlotStatus(slot, kTryText);

        Links().currentSlot = slot;
        if (const SlotTransport* transport = TransportOf(Links(), slot))
            transport->open(Links());
        CheckConnection(); // also after a failed open: it then fails by time-out

        if (TheExchangeState().checkResult == 1) {
            ShowSlotStatus(slot, TheExchangeState().checkText.c_str());
            WindowSession().sinks().publishLinkEvent(slot, LinkEventKind::Connected,
                                                     TheExchangeState().checkText);
            continue;
        }
        ShowSlotStatus(slot, kFailureText);
        ShowSlotFailure(slot);
        if (ProceedWithout(slot) != 1)
            return 0;
        link.active = 0;
    }
    return 1;
}
