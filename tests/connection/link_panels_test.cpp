// What the link shows on the real panels: the slot status displays after a
// disconnect by the server, and the connection set-up panel's status display
// after a connection check.
#include "connection/connection_setup.h"
#include "core/frame/frame.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/transport.h"
#include "support/link_test_support.h"
#include "support/panel_set_fixture.h"
#include "support/sensor_sim.h"
#include "ui/panel_ids.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kDisconnected = "Sensor is Disconnected";

class LinkPanelsTest : public PanelSetFixture {
protected:
    void SetUp() override
    {
        PanelSetFixture::SetUp();
        ResetLinks();
    }
    void TearDown() override
    {
        ResetLinks();
        PanelSetFixture::TearDown();
    }

    static std::string Text(int panel, int control)
    {
        std::string text;
        GetCtrlVal(panel, control, text);
        return text;
    }
    // Slots whose sensor display or sensor summary status shows the text.
    static std::vector<int> SlotsShowing(const std::string& text)
    {
        std::vector<int> found;
        for (int s = 1; s <= 8; ++s) {
            const auto i = static_cast<std::size_t>(s);
            if (Text(panels().sensorDisplay[i], PAGEPC4_STATUS) == text ||
                Text(panels().sensorSummary[i], PAGEPC8_STATUS) == text)
                found.push_back(s);
        }
        return found;
    }
};

int PollOn(int slot)
{
    Links().currentSlot = slot;
    BuildRequest(Links().request, kCommandPoll, 0, 0, 0);
    return ExchangeRequest(Links(), 8);
}

} // namespace

// A server that ends the conversation: on slot 3 both of the slot's status
// displays say so and the slot leaves the run; on slot 0 nothing is shown.
TEST_F(LinkPanelsTest, disconnectByTheServerShowsOnTheSensorSlotOnly)
{
    SensorSim sim({"--fault", "disconnect:1", "--tcp", "0", "--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    SetTcpSlot(0, sim.tcpPort(1));
    ASSERT_EQ(OpenSlot(0), 0);
    EXPECT_EQ(PollOn(0), 1);
    ASSERT_TRUE(ProcessEventsUntil([] { return SlotOf(0).connected == 0; }));
    EXPECT_EQ(SlotOf(0).active, 1);
    EXPECT_TRUE(SlotsShowing(kDisconnected).empty());
    EXPECT_EQ(Text(panels().connectionSetup, COMCONFP_STATUS), "");

    SetTcpSlot(3, sim.tcpPort(2));
    ASSERT_EQ(OpenSlot(3), 0);
    EXPECT_EQ(PollOn(3), 1);
    ASSERT_TRUE(ProcessEventsUntil([] { return SlotOf(3).connected == 0; }));
    EXPECT_EQ(Text(panels().sensorDisplay[3], PAGEPC4_STATUS), kDisconnected);
    EXPECT_EQ(Text(panels().sensorSummary[3], PAGEPC8_STATUS), kDisconnected);
    EXPECT_EQ(SlotsShowing(kDisconnected), std::vector<int>{3});
    EXPECT_EQ(SlotOf(3).active, 0);
}

// The check text is the check reply's payload up to its first zero byte, cut
// to 255 bytes without splitting a character.
TEST_F(LinkPanelsTest, checkConnectionShowsTheCheckText)
{
    const std::string longText(300, 'x');
    const std::string utf8Text = std::string(254, 'y') + "\xC3\xA9"; // 256 bytes
    const struct {
        const char* what;
        QStringList options;
        std::string shown;
    } cases[] = {
        {"short text", {"--check-text", "Pump 7"}, "Pump 7"},
        {"without its zero byte", {"--check-text", "Pump 8", "--unterminated"}, "Pump 8"},
        {"longer than 255 bytes",
         {"--check-text", QString::fromStdString(longText)},
         longText.substr(0, 255)},
        {"cut inside a character",
         {"--check-text", QString::fromStdString(utf8Text)},
         utf8Text.substr(0, 254)},
    };
    for (const auto& c : cases) {
        SensorSim sim(QStringList{"--tcp", "0"} + c.options);
        ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
        SetTcpSlot(0, sim.tcpPort(1));
        ASSERT_EQ(OpenSlot(0), 0);
        Links().currentSlot = 0;
        CheckConnection();
        EXPECT_EQ(TheExchangeState().checkResult, 1) << c.what;
        EXPECT_EQ(TheExchangeState().checkText, c.shown) << c.what;
        EXPECT_EQ(Text(panels().connectionSetup, COMCONFP_STATUS), c.shown) << c.what;
    }
}

// A sensor that answers the stream stop but not the check: "TIMEOUT", and the
// check result flag cleared.
TEST_F(LinkPanelsTest, sensorSilentOnTheCheckShowsTimeout)
{
    SensorSim sim({"--tcp", "0", "--fault", "silence/check"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    SetTcpSlot(5, sim.tcpPort(1));
    ASSERT_EQ(OpenSlot(5), 0);
    SetCtrlVal(panels().connectionSetup, COMCONFP_STATUS, "TRY");
    TheExchangeState().checkResult = 1;

    Links().currentSlot = 5;
    CheckConnection();
    EXPECT_EQ(TheExchangeState().checkResult, 0);
    EXPECT_EQ(Text(panels().connectionSetup, COMCONFP_STATUS), "TIMEOUT");
    EXPECT_EQ(sim.counts().at(1).requests, 2); // the stream stop, then the check
}
