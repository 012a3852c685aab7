// The connection set-up panel on the real panels: connection trials against a
// simulated sensor over loopback TCP and a pseudo-terminal, the address
// history, the help texts, assigning a connection set to a sensor slot panel
// and closing the panel.
#include "connection/connection_setup.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/ports/serial_port.h"
#include "support/link_test_support.h"
#include "support/panel_set_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/sensor_sim.h"
#include "ui/panel_ids.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

constexpr int kComPort = 5;

struct SlotPanelValues {
    int protocol = 0;
    int comPort = 0;
    int baudRateIndex = 0;
    std::string ipAddress;
    std::string portNumber;
    bool operator==(const SlotPanelValues&) const = default;
};

class ConnectionPanelTest : public PanelSetFixture {
protected:
    void SetUp() override
    {
        PanelSetFixture::SetUp();
        ResetLinks();
        // The start-up step that turns the IP address field into a combo box.
        ASSERT_EQ(Combo_NewComboBox(panel(), COMCONFP_IPADDRESS), 0);
    }
    void TearDown() override
    {
        ResetLinks();
        PanelSetFixture::TearDown();
    }

    static int panel() { return panels().connectionSetup; }

    static std::string Text(int p, int control)
    {
        std::string text;
        GetCtrlVal(p, control, text);
        return text;
    }
    static int Attribute(int p, int control, int attribute)
    {
        int value = -1;
        GetCtrlAttribute(p, control, attribute, value);
        return value;
    }
    static bool Visible(int p) { return PanelWidget(p)->isVisible(); }

    static void SetTcp(int port, const std::string& portText = {})
    {
        SetCtrlVal(panel(), COMCONFP_PROTOCOL, 1);
        SetCtrlVal(panel(), COMCONFP_IPADDRESS, "127.0.0.1");
        SetCtrlVal(panel(), COMCONFP_PORTNUMBER,
                   portText.empty() ? std::to_string(port) : portText);
    }
    static void SetSerial(int comPort)
    {
        SetCtrlVal(panel(), COMCONFP_PROTOCOL, 0);
        SetCtrlVal(panel(), COMCONFP_COMPORT, comPort);
        SetCtrlVal(panel(), COMCONFP_BAUDRATE, 4);
    }
    static void Click(int control)
    {
        static_cast<QAbstractButton*>(ControlWidget(panel(), control))->click();
    }
    static QLineEdit* AddressEntry()
    {
        return static_cast<QComboBox*>(ControlWidget(panel(), COMCONFP_IPADDRESS))->lineEdit();
    }
    // The operator types an address and presses Enter.
    static void EnterAddress(const QString& address)
    {
        QLineEdit* entry = AddressEntry();
        entry->selectAll();
        QTest::keyClicks(entry, address);
        QTest::keyClick(entry, Qt::Key_Return);
    }
    static std::vector<std::string> History()
    {
        int count = 0;
        Combo_GetComboAttribute(panel(), COMCONFP_IPADDRESS, COMBO_ATTR_ITEM_COUNT, count);
        std::vector<std::string> items(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            Combo_GetValueFromIndex(panel(), COMCONFP_IPADDRESS, i, items[std::size_t(i)]);
        return items;
    }

    // The sensor configuration panel and, over it, the connection set-up panel
    // opened from the sensor slot panel of the slot.
    static void OpenFromSlot(int slot)
    {
        DisplayPanel(panels().mainPanel);
        ASSERT_EQ(InstallPopup(panels().sensorConfig), 0);
        auto* button = static_cast<QAbstractButton*>(
            ControlWidget(panels().sensorSlot[std::size_t(slot)], SLOTP_CONNECTION));
        button->click();
        ASSERT_TRUE(Visible(panel()));
    }
    static std::array<SlotPanelValues, 9> SlotPanels()
    {
        std::array<SlotPanelValues, 9> all{};
        for (int s = 1; s <= 8; ++s) {
            const int p = panels().sensorSlot[std::size_t(s)];
            SlotPanelValues& v = all[std::size_t(s)];
            GetCtrlVal(p, SLOTP_PROTOCOL, v.protocol);
            GetCtrlVal(p, SLOTP_COMPORT, v.comPort);
            GetCtrlVal(p, SLOTP_BAUDRATE, v.baudRateIndex);
            GetCtrlVal(p, SLOTP_IPADDRESS, v.ipAddress);
            GetCtrlVal(p, SLOTP_PORTNUMBER, v.portNumber);
        }
        return all;
    }

    ScriptedDialogs dialogs;
};

int UnusedTcpPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort(); // closed again when the server goes
}

} // namespace

// A trial whose open fails shows the link error text and checks nothing.
TEST_F(ConnectionPanelTest, failedOpenShowsTheLinkErrorText)
{
    ComPortsDir dir;
    dir.map(kComPort, dir.path() + "/no-such-device");
    const struct {
        const char* what;
        bool tcp;
        std::string shown;
    } cases[] = {
        {"TCP port without a server", true, "FailedToConnect"},
        {"COM port without a device", false, "No serial port found"},
    };
    for (const auto& c : cases) {
        if (c.tcp)
            SetTcp(UnusedTcpPort());
        else
            SetSerial(kComPort);
        TheExchangeState().checkResult = 1;
        Click(COMCONFP_TRY);
        EXPECT_LT(Links().lastLinkStatus, 0) << c.what;
        EXPECT_EQ(Text(panel(), COMCONFP_STATUS), c.shown) << c.what;
        EXPECT_EQ(TheExchangeState().checkResult, 1) << c.what; // no check was made
        EXPECT_EQ(Attribute(panel(), COMCONFP_TRY, ATTR_DIMMED), 0) << c.what;
    }
}

// A sensor that answers: its check text in the status display. The try button
// is dimmed while the trial waits, the port number is the number at the start
// of the port text, and the conversation is closed at the end.
TEST_F(ConnectionPanelTest, tcpTrialShowsTheCheckTextAndEndsTheConversation)
{
    SensorSim sim({"--tcp", "0", "--check-text", "Pump 7", "--fault", "delay:400/check"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    const int port = sim.tcpPort(1);
    SetTcp(port, "  " + std::to_string(port) + " (lab)");
    int dimmedDuringTrial = -1;
    std::string statusDuringTrial;
    QTimer::singleShot(200, [&] {
        dimmedDuringTrial = Attribute(panel(), COMCONFP_TRY, ATTR_DIMMED);
        statusDuringTrial = Text(panel(), COMCONFP_STATUS);
    });

    Click(COMCONFP_TRY);
    EXPECT_EQ(dimmedDuringTrial, 1);
    EXPECT_EQ(statusDuringTrial, "TRY");
    EXPECT_EQ(Attribute(panel(), COMCONFP_TRY, ATTR_DIMMED), 0);
    EXPECT_EQ(Text(panel(), COMCONFP_STATUS), "Pump 7");
    EXPECT_EQ(SlotOf(0).portNumber, port);
    EXPECT_EQ(SlotOf(0).protocol, 1);
    EXPECT_EQ(SlotOf(0).ipAddress, "127.0.0.1");
    EXPECT_EQ(SlotOf(0).connected, 0);
    EXPECT_TRUE(sim.waitForLine("event 1 closed"));
}

// Over a pseudo-terminal: the check text, and the port stays open.
TEST_F(ConnectionPanelTest, serialTrialShowsTheCheckTextAndKeepsThePortOpen)
{
    SensorSim sim({"--serial", "--check-text", "Serial 5"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    ComPortsDir dir;
    dir.map(kComPort, sim.ptyPath(1));
    SetSerial(kComPort);
    SetCtrlVal(panel(), COMCONFP_BAUDRATE, 2);

    Click(COMCONFP_TRY);
    EXPECT_EQ(Text(panel(), COMCONFP_STATUS), "Serial 5");
    EXPECT_EQ(SlotOf(0).comPort, kComPort);
    EXPECT_EQ(SlotOf(0).baudRateIndex, 2);
    EXPECT_GE(GetInQLen(Links().serial, kComPort), 0); // still open
}

// A sensor that never answers: "TIMEOUT" after the stream stop and the check
// have each waited their 3 s.
TEST_F(ConnectionPanelTest, silentSensorShowsTimeout)
{
    SensorSim sim({"--tcp", "0", "--fault", "silence"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    SetTcp(sim.tcpPort(1));

    Click(COMCONFP_TRY);
    EXPECT_EQ(Text(panel(), COMCONFP_STATUS), "TIMEOUT");
    EXPECT_EQ(TheExchangeState().checkResult, 0);
    EXPECT_EQ(sim.counts().at(1).requests, 2);
}

// Choosing the protocol takes it into slot 0 and shows the controls that
// belong to it.
TEST_F(ConnectionPanelTest, choosingTheProtocolShowsItsControls)
{
    OpenFromSlot(1);
    QWidget* protocol = ControlWidget(panel(), COMCONFP_PROTOCOL);
    const struct {
        Qt::Key key;
        int protocol;
    } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Up, 0}};
    for (const auto& step : steps) {
        QTest::keyClick(protocol, step.key);
        const int serial = step.protocol == 0 ? 1 : 0;
        EXPECT_EQ(SlotOf(0).protocol, step.protocol);
        EXPECT_EQ(Attribute(panel(), COMCONFP_COMPORT, ATTR_VISIBLE), serial);
        EXPECT_EQ(Attribute(panel(), COMCONFP_BAUDRATE, ATTR_VISIBLE), serial);
        EXPECT_EQ(Attribute(panel(), COMCONFP_IPADDRESS, ATTR_VISIBLE), 1 - serial);
        EXPECT_EQ(Attribute(panel(), COMCONFP_PORTNUMBER, ATTR_VISIBLE), 1 - serial);
    }
}

// Every committed address goes to the top of the history; one already there
// moves up instead of appearing twice; the eleventh pushes the oldest out.
TEST_F(ConnectionPanelTest, addressHistoryKeepsTenDistinctAddressesMostRecentFirst)
{
    for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"})
        EnterAddress(address);
    EXPECT_EQ(History(), (std::vector<std::string>{"10.0.0.3", "10.0.0.2", "10.0.0.1"}));

    EnterAddress("10.0.0.1");
    EXPECT_EQ(History(), (std::vector<std::string>{"10.0.0.1", "10.0.0.3", "10.0.0.2"}));
    EXPECT_EQ(SlotOf(0).ipAddress, "10.0.0.1");
    EXPECT_EQ(Text(panel(), COMCONFP_IPADDRESS), "10.0.0.1");

    for (int i = 4; i <= 11; ++i)
        EnterAddress(QString("10.0.0.%1").arg(i));
    const std::vector<std::string> expected = {"10.0.0.11", "10.0.0.10", "10.0.0.9", "10.0.0.8",
                                               "10.0.0.7",  "10.0.0.6",  "10.0.0.5", "10.0.0.4",
                                               "10.0.0.1",  "10.0.0.3"};
    EXPECT_EQ(History(), expected);
    EXPECT_EQ(SlotOf(0).ipAddress, "10.0.0.11");
}

// A right click on any control of the panel shows its help text under "INFO!"
// and does nothing else.
TEST_F(ConnectionPanelTest, rightClickShowsTheHelpText)
{
    const struct {
        int control;
        std::string text;
    } cases[] = {
        {COMCONFP_PROTOCOL, " Select RS232 or TCP/IP Interface. "},
        {COMCONFP_COMPORT, " Select a serial COM-PORT."},
        {COMCONFP_BAUDRATE, "Select the Baudrate for data transfer. \n\nAttention! Sensor and "
                            "user surface \nmust work with the same Baudrate. "},
        {COMCONFP_IPADDRESS, " Select a Server by name or IP address."},
        {COMCONFP_PORTNUMBER, " Select a port number."},
        {COMCONFP_TRY, " Try to connect sensor."},
        {COMCONFP_ASSIGN, " Accept settings and close panel."},
        {COMCONFP_STATUS, " Displays serial interface status messages."},
    };
    OpenFromSlot(3);
    const auto before = SlotPanels();
    for (const auto& c : cases) {
        dialogs.expectMessage();
        QWidget* widget = ControlWidget(panel(), c.control);
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && combo->isEditable())
            widget = combo->lineEdit();
        QTest::mouseClick(widget, Qt::RightButton);
        ASSERT_EQ(dialogs.shown().size(), 1U) << c.text;
        EXPECT_EQ(dialogs.shown()[0].title, "INFO!");
        EXPECT_EQ(dialogs.shown()[0].text, c.text);
        dialogs.clearShown();
    }
    EXPECT_TRUE(Visible(panel()));
    EXPECT_EQ(Text(panel(), COMCONFP_STATUS), "");
    EXPECT_EQ(SlotPanels(), before);
    EXPECT_TRUE(History().empty());
}

// Assigning from the panel opened by slot 6 changes slot 6's sensor slot panel
// only, whatever the sensors are called; the rules then take it into the link
// state and the pop-up closes over the sensor configuration panel.
TEST_F(ConnectionPanelTest, assignChangesOnlyTheSlotThatOpenedThePanel)
{
    for (int s = 1; s <= 8; ++s)
        SetCtrlVal(panels().sensorSlot[std::size_t(s)], SLOTP_NAME, "Sensor 6");
    SetCtrlVal(panels().sensorSlot[6], SLOTP_NAME, "Pump");
    SetCtrlVal(panels().sensorSlot[6], SLOTP_ENABLE, 1);
    OpenFromSlot(6);
    EXPECT_EQ(Text(panel(), COMCONFP_TARGET), "Sensor 6");
    const auto before = SlotPanels();

    SetCtrlVal(panel(), COMCONFP_PROTOCOL, 1);
    SetCtrlVal(panel(), COMCONFP_COMPORT, 9);
    SetCtrlVal(panel(), COMCONFP_BAUDRATE, 2);
    SetCtrlVal(panel(), COMCONFP_IPADDRESS, "192.168.1.50");
    SetCtrlVal(panel(), COMCONFP_PORTNUMBER, "4001");
    Click(COMCONFP_ASSIGN);

    auto expected = before;
    expected[6] = {1, 9, 2, "192.168.1.50", "4001"};
    EXPECT_EQ(SlotPanels(), expected);
    EXPECT_EQ(SlotOf(0).protocol, 1);
    EXPECT_EQ(SlotOf(0).comPort, 9);
    EXPECT_EQ(SlotOf(0).ipAddress, "192.168.1.50");
    EXPECT_EQ(SlotOf(6).ipAddress, "192.168.1.50");
    EXPECT_EQ(SlotOf(6).comPort, 9);
    EXPECT_EQ(SlotOf(6).protocol, 1);
    EXPECT_EQ(SlotOf(6).active, 1);
    EXPECT_EQ(Attribute(panels().sensorSlot[6], SLOTP_IPADDRESS, ATTR_VISIBLE), 1);
    EXPECT_EQ(Attribute(panels().sensorSlot[6], SLOTP_COMPORT, ATTR_VISIBLE), 0);
    EXPECT_FALSE(Visible(panel()));
    EXPECT_TRUE(Visible(panels().sensorConfig));
    EXPECT_TRUE(dialogs.shown().empty());
}

// The close box removes the panel only: the sensor configuration panel stays
// open beneath it and no slot gets the settings.
TEST_F(ConnectionPanelTest, closeBoxAssignsNothing)
{
    OpenFromSlot(2);
    const auto before = SlotPanels();
    SetCtrlVal(panel(), COMCONFP_PROTOCOL, 1);
    SetCtrlVal(panel(), COMCONFP_IPADDRESS, "10.1.1.1");
    SetCtrlVal(panel(), COMCONFP_PORTNUMBER, "999");

    EXPECT_FALSE(PanelWidget(panel())->close());
    EXPECT_FALSE(Visible(panel()));
    EXPECT_TRUE(Visible(panels().sensorConfig));
    EXPECT_EQ(SlotPanels(), before);
    EXPECT_TRUE(dialogs.shown().empty());
}
