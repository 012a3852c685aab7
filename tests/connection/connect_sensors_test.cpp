// The connection step of a run against simulated sensors: every active slot is
// opened and checked in ascending order, and a sensor that fails the check is
// reported by name with the choice to go on without it.
#include "connection/connection_setup.h"
#include "link/link_state.h"
#include "support/link_test_support.h"
#include "support/panel_set_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/sensor_sim.h"
#include "ui/panel_ids.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kComPort = 3;

class ConnectSensorsTest : public PanelSetFixture {
protected:
    void SetUp() override
    {
        PanelSetFixture::SetUp();
        ResetLinks();
        for (int s = 1; s <= 8; ++s) {
            SetCtrlAttribute(display(s), PAGEPC4_FAILURE, ATTR_VISIBLE, 0);
            SetCtrlAttribute(summary(s), PAGEPC8_FAILURE, ATTR_VISIBLE, 0);
        }
    }
    void TearDown() override
    {
        ResetLinks();
        PanelSetFixture::TearDown();
    }

    static int display(int s) { return panels().sensorDisplay[std::size_t(s)]; }
    static int summary(int s) { return panels().sensorSummary[std::size_t(s)]; }

    // The text both status displays of the slot show, or "(differ)".
    static std::string Status(int s)
    {
        std::string a;
        std::string b;
        GetCtrlVal(display(s), PAGEPC4_STATUS, a);
        GetCtrlVal(summary(s), PAGEPC8_STATUS, b);
        return a == b ? a : "(differ)";
    }
    // 1 when both failure indicators are visible, 0 when both are hidden.
    static int FailureShown(int s)
    {
        int a = -1;
        int b = -1;
        GetCtrlAttribute(display(s), PAGEPC4_FAILURE, ATTR_VISIBLE, a);
        GetCtrlAttribute(summary(s), PAGEPC8_FAILURE, ATTR_VISIBLE, b);
        return a == b ? a : -1;
    }
};

} // namespace

// Sensors on slots 2 (serial), 4 and 7 (TCP); slot 4's sensor answers the check
// with a bad frame; slot 5 points at a sensor too, but its active flag is 2,
// which does not count. No: slot 7 is never tried and the result is 0. Yes:
// slot 4 leaves the run and slot 7 follows.
TEST_F(ConnectSensorsTest, failingSensorAsksWhetherToGoOnWithoutIt)
{
    for (const bool proceed : {false, true}) {
        SCOPED_TRACE(proceed ? "Yes" : "No");
        ResetLinks();
        SensorSim sim({"--serial", "--check-text", "Two", "--tcp", "0", "--fault",
                       "bad-header/check", "--tcp", "0", "--check-text", "Seven", "--tcp", "0"});
        ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
        ComPortsDir dir;
        dir.map(kComPort, sim.ptyPath(1));
        SetSerialSlot(2, kComPort);
        SetTcpSlot(4, sim.tcpPort(2));
        SetTcpSlot(7, sim.tcpPort(3));
        SetTcpSlot(5, sim.tcpPort(4));
        SlotOf(5).active = 2;
        for (int s = 1; s <= 8; ++s) {
            SetCtrlVal(display(s), PAGEPC4_STATUS, "");
            SetCtrlVal(summary(s), PAGEPC8_STATUS, "");
        }
        SetCtrlVal(display(4), PAGEPC4_NAME, "Mixer");
        ScriptedDialogs dialogs;
        dialogs.expectConfirm(proceed);

        EXPECT_EQ(ConnectEnabledSensors(), proceed ? 1 : 0);

        ASSERT_EQ(dialogs.shown().size(), 1U);
        EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::Confirm);
        EXPECT_EQ(dialogs.shown()[0].title, "ATTENTION!");
        EXPECT_EQ(dialogs.shown()[0].text,
                  "Can not establish connection to Sensor:\nMixer\nPlease check connection or "
                  "disable sensor.\n\nDo you want to proceed anyway?");
        EXPECT_EQ(Status(2), "Two");
        EXPECT_EQ(Status(4), "CONNECTION FAILURE");
        EXPECT_EQ(FailureShown(2), 0);
        EXPECT_EQ(FailureShown(4), 1);
        EXPECT_EQ(SlotOf(2).active, 1);
        EXPECT_EQ(SlotOf(4).active, proceed ? 0 : 1);

        auto counts = sim.counts();
        EXPECT_EQ(counts.at(1).requests, 2); // stream stop, check
        EXPECT_EQ(counts.at(2).requests, 2);
        EXPECT_EQ(counts.at(3).requests, proceed ? 2 : 0);
        EXPECT_EQ(counts.at(4).requests, 0);
        EXPECT_EQ(Status(5), "");
        EXPECT_EQ(Status(7), proceed ? "Seven" : "");
        EXPECT_EQ(SlotOf(7).connected, proceed ? 1 : 0);
        EXPECT_EQ(FailureShown(7), 0);
    }
}

// Every sensor answers: no question, result 1, all slots stay active.
TEST_F(ConnectSensorsTest, answeringSensorsShowTheirCheckTexts)
{
    SensorSim sim({"--tcp", "0", "--check-text", "One", "--tcp", "0", "--check-text", "Eight"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    SetTcpSlot(1, sim.tcpPort(1));
    SetTcpSlot(8, sim.tcpPort(2));
    ScriptedDialogs dialogs;

    EXPECT_EQ(ConnectEnabledSensors(), 1);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(Status(1), "One");
    EXPECT_EQ(Status(8), "Eight");
    EXPECT_EQ(SlotOf(1).active, 1);
    EXPECT_EQ(SlotOf(8).active, 1);
    EXPECT_EQ(SlotOf(1).connected, 1);
}
