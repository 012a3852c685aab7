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
#include "start/connect_slots.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <string>

namespace {

constexpr const char* kTryText = "TRY";
constexpr const char* kFailureText = "CONNECTION FAILURE";

// The window's answers to the connection step: the sensor panels show each
// slot's progress, the connection set-up panel the check's outcome, a
// message box asks whether the run goes on without a sensor.
class WindowStartPrompts final : public StartPrompts {
public:
    void tryingSlot(int slot) override { ShowSlotStatus(slot, kTryText); }

    void slotChecked(int slot, bool answered, const std::string& checkText) override
    {
        ShowCheckOutcome(answered);
        if (answered)
            ShowSlotStatus(slot, checkText.c_str());
    }

    bool goOnWithout(int slot, const std::string& linkError) override
    {
        ShowSlotStatus(slot, kFailureText);
        ShowSlotFailure(slot);
        AddEvent("connection failure", slot, linkError);
        std::string name;
        GetCtrlVal(Panels().sensorDisplay[static_cast<std::size_t>(slot)], PAGEPC4_NAME, name);
        return ConfirmPopup("ATTENTION!", ConnectionFailureText(name) +
                                              "\n\nDo you want to proceed anyway?") == 1;
    }
};

} // namespace

int ConnectEnabledSensors(std::array<bool, 9>* leftOut)
{
    // ComPorts.cfg read once for every serial sensor.
    const ComPortTableUse comPorts(Links().serial.comPorts());
    WindowStartPrompts prompts;
    std::array<bool, 9> left{};
    // The check runs also on a link that did not open: it fails by time-out.
    const bool goOn = ConnectSlots(WindowSession(), prompts, {true}, left);
    if (leftOut != nullptr)
        *leftOut = left;
    return goOn ? 1 : 0;
}
