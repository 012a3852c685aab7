// Opening, closing and sending on the slots' links, and the data-ready path
// of the slot TCP callbacks, against simulated sensors.
#include "acquisition/acquisition.h"
#include "acquisition/run_state.h"
#include "core/frame/frame.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/ports/serial_port.h"
#include "link/ports/tcp_client.h"
#include "link/slot_transport.h"
#include "link/transport.h"
#include "support/link_test_support.h"
#include "support/sensor_sim.h"
#include "ui/window_session.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

constexpr int kPollReplyBytes = 8 + 32;

int UnusedTcpPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort(); // closed again when the server goes
}

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override { ResetLinks(); }
    void TearDown() override { ResetLinks(); }
};

} // namespace

TEST(BaudRate, indexSelectsTheRateAndAnythingElseIs115200)
{
    const struct {
        int index;
        long baud;
    } cases[] = {{0, 9600},   {1, 19200},  {2, 38400},  {3, 57600},
                 {4, 115200}, {5, 115200}, {7, 115200}, {65535, 115200}};
    for (const auto& c : cases)
        EXPECT_EQ(BaudRateForIndex(c.index), c.baud) << c.index;
}

TEST_F(TransportTest, failedTcpConnectsShowTheirTextsAndDeactivateTheSlot)
{
    const struct {
        const char* what;
        std::string host;
        int port;
        int status;
        const char* text;
    } cases[] = {
        {"nothing listens", "127.0.0.1", UnusedTcpPort(), kTcpFailedToConnect, "FailedToConnect"},
        {"unknown host", "sensor.invalid", 10001, kTcpUnableToEstablishConnection,
         "UnableToEstablishConnection"},
        {"port out of range", "127.0.0.1", 70000, kTcpInvalidParameter, "InvalidParameter"},
    };
    for (const auto& c : cases) {
        SetTcpSlot(4, c.port, c.host);
        SlotOf(4).connected = 0;
        EXPECT_EQ(OpenSlot(4), c.status) << c.what;
        EXPECT_EQ(Links().linkErrorText, c.text) << c.what;
        EXPECT_EQ(SlotOf(4).active, 0) << c.what;
        EXPECT_EQ(SlotOf(4).connected, 0) << c.what;
    }
}

TEST_F(TransportTest, failedSerialOpensShowTheirTexts)
{
    ComPortsDir dir;
    dir.map(9, dir.path() + "/no-such-device");
    const struct {
        int comPort;
        int status;
        const char* text;
    } cases[] = {
        {9, kComNoSerialPortFound, "No serial port found"},
        {0, kComInvalidPortNumber, "Invalid port number"},
    };
    for (const auto& c : cases) {
        SetSerialSlot(2, c.comPort);
        EXPECT_EQ(OpenSlot(2), c.status) << c.comPort;
        EXPECT_EQ(Links().linkErrorText, c.text) << c.comPort;
        EXPECT_EQ(SlotOf(2).active, 1) << "a serial open leaves the active flag";
    }
}

TEST_F(TransportTest, connectionUnderTestDisconnectsEverySensorSlot)
{
    SensorSim sim({"--tcp", "0", "--tcp", "0", "--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    SetTcpSlot(2, sim.tcpPort(1));
    SetTcpSlot(5, sim.tcpPort(2));
    ASSERT_EQ(OpenSlot(2), 0);
    ASSERT_EQ(OpenSlot(5), 0);
    ASSERT_TRUE(sim.waitForLine("event 2 connected"));

    // A sensor slot reopens only itself.
    ASSERT_EQ(OpenSlot(2), 0);
    EXPECT_EQ(SlotOf(2).connected, 1);
    EXPECT_EQ(SlotOf(5).connected, 1);

    SetTcpSlot(0, sim.tcpPort(3));
    ASSERT_EQ(OpenSlot(0), 0);
    EXPECT_EQ(SlotOf(0).connected, 1);
    EXPECT_EQ(SlotOf(2).connected, 0);
    EXPECT_EQ(SlotOf(5).connected, 0);
    EXPECT_TRUE(sim.waitForLine("event 2 closed"));
    EXPECT_EQ(ClientTCPWrite(Links().tcp, SlotOf(5).tcpHandle, Links().request.data(), 8, 100),
              kTcpNoConnectionEstablished);
}

TEST_F(TransportTest, broadcastReachesActiveSlotsOnly)
{
    ComPortsDir dir;
    SensorSim sim({"--tcp", "0", "--serial", "--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    dir.map(3, sim.ptyPath(2));
    SetTcpSlot(1, sim.tcpPort(1));
    SetSerialSlot(6, 3);
    SetTcpSlot(8, sim.tcpPort(3));
    for (int slot : {1, 6, 8})
        ASSERT_EQ(OpenSlot(slot), 0) << slot;
    SlotOf(8).active = 0;

    BuildRequest(Links().request, kCommandPoll, 0, 0, 0);
    BroadcastRequest(Links());
    EXPECT_TRUE(ProcessEventsUntil([] {
        return SlotOf(1).frames.count() == kPollReplyBytes &&
               GetInQLen(Links().serial, 3) == kPollReplyBytes;
    }));
    const auto counts = sim.counts();
    EXPECT_EQ(counts.at(1).requests, 1);
    EXPECT_EQ(counts.at(2).requests, 1);
    EXPECT_EQ(counts.at(3).requests, 0);
}

TEST_F(TransportTest, closeAllLinksStopsAStreamOnlyInRecordModeTwo)
{
    for (int mode : {0, 1, 2}) {
        SensorSim sim({"--tcp", "0"});
        ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
        SetTcpSlot(3, sim.tcpPort(1));
        ASSERT_EQ(OpenSlot(3), 0);
        TheRunState().recordMode = static_cast<std::uint16_t>(mode);
        CloseAllLinks(WindowSession(), 1);
        EXPECT_EQ(SlotOf(3).connected, 0);
        EXPECT_TRUE(sim.waitForLine("event 1 closed"));
        EXPECT_EQ(sim.counts().at(1).requests, mode == 2 ? 1 : 0) << "record mode " << mode;
    }
}

namespace {

// Polls whose replies (40 bytes each, 2400 together) are more than twice what
// a slot's 1024-byte assembler holds.
constexpr int kPolls = 60;
constexpr int kSurplus = kPolls * kPollReplyBytes - kFrameBufferSize;

void SendPolls(std::uint32_t handle)
{
    BuildRequest(Links().request, kCommandPoll, 0, 0, 0);
    for (int i = 0; i < kPolls; ++i)
        ClientTCPWrite(Links().tcp, handle, Links().request.data(), 8, 3000);
}

// Takes the header and payload of the frame at the front of the assembler.
void TakeFrame(FrameAssembler& frames)
{
    ASSERT_EQ(frames.next().kind, FrameStepKind::HeaderAccepted);
    ASSERT_EQ(frames.next().kind, FrameStepKind::FrameAccepted);
}

} // namespace

// A slot that is not connected reads nothing; the bytes wait on the
// conversation and arrive once the slot is connected and its input dropped.
// Bytes beyond a full assembler likewise wait; they are taken, without any
// new data from the sensor, when a step needs more than the assembler holds.
TEST_F(TransportTest, bytesWaitingOnTheConversationAreTakenWhenAStepNeedsThem)
{
    SensorSim sim({"--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    SetTcpSlot(1, sim.tcpPort(1));
    ASSERT_EQ(OpenSlot(1), 0);
    SlotLink& link = SlotOf(1);
    FrameAssembler& frames = link.frames;
    const SlotTransport& tcp = *TransportOf(Links(), 1);

    link.connected = 0;
    SendPolls(link.tcpHandle);
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return ClientTCPBytesWaiting(Links().tcp, link.tcpHandle) == kPolls * kPollReplyBytes;
    }));
    EXPECT_EQ(frames.count(), 0);

    link.connected = 1;
    DiscardSlotInput(Links(), 1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return frames.count() == kFrameBufferSize; }));
    ProcessEventsFor(50);
    EXPECT_EQ(frames.count(), kFrameBufferSize);
    EXPECT_EQ(ClientTCPBytesWaiting(Links().tcp, link.tcpHandle), kSurplus);

    // Taking one frame keeps what followed it at the front. A step whose
    // bytes are held takes nothing in; one whose bytes are not all there
    // takes what waits.
    const std::uint8_t secondFrameStart = frames.bytes()[kPollReplyBytes];
    TakeFrame(frames);
    EXPECT_EQ(frames.bytes()[0], secondFrameStart);
    EXPECT_TRUE(tcp.stepReady(Links(), 1));
    EXPECT_EQ(frames.count(), kFrameBufferSize - kPollReplyBytes);
    EXPECT_EQ(ClientTCPBytesWaiting(Links().tcp, link.tcpHandle), kSurplus);
    while (frames.count() >= kPollReplyBytes)
        TakeFrame(frames);
    ASSERT_EQ(frames.next().kind, FrameStepKind::HeaderAccepted);
    const int madeRoom = kFrameBufferSize - frames.count();
    EXPECT_TRUE(tcp.stepReady(Links(), 1));
    EXPECT_EQ(frames.count(), kFrameBufferSize);
    EXPECT_EQ(ClientTCPBytesWaiting(Links().tcp, link.tcpHandle), kSurplus - madeRoom);
    ReplyHeader header;
    EXPECT_EQ(CheckReplyHeader(frames.bytes().data(), header), 1);

    DiscardSlotInput(Links(), 1);
    EXPECT_TRUE(ProcessEventsUntil([&] { return frames.count() == kSurplus - madeRoom; }));
    EXPECT_EQ(sim.counts().at(1).requests, kPolls);
}

// While the slots' data-ready is held, a reply that arrives wakes nothing and
// stays in the system; released, it arrives as usual.
TEST_F(TransportTest, heldSlotsTakeNothingUntilReleased)
{
    SensorSim sim({"--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    SetTcpSlot(1, sim.tcpPort(1));
    ASSERT_EQ(OpenSlot(1), 0);
    SlotLink& link = SlotOf(1);

    HoldSlotDataReady(Links(), true);
    SendPolls(link.tcpHandle);
    ASSERT_TRUE(ProcessEventsUntil([&] { return sim.counts().at(1).requests == kPolls; }));
    ProcessEventsFor(100);
    EXPECT_EQ(link.frames.count(), 0);
    EXPECT_EQ(ClientTCPBytesWaiting(Links().tcp, link.tcpHandle), 0);

    HoldSlotDataReady(Links(), false);
    ASSERT_TRUE(ProcessEventsUntil([&] { return link.frames.count() == kFrameBufferSize; }));
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return ClientTCPBytesWaiting(Links().tcp, link.tcpHandle) == kSurplus; }));
}

// When the far end of a serial link disappears the port is closed on its first
// error, and the next status read reports the error once.
TEST_F(TransportTest, serialFarEndDisappearingClosesThePort)
{
    ComPortsDir dir;
    SensorSim sim({"--serial", "--fault", "disconnect:1"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    dir.map(4, sim.ptyPath(1));
    SetSerialSlot(1, 4);
    ASSERT_EQ(OpenSlot(1), 0);

    BuildRequest(Links().request, kCommandPoll, 0, 0, 0);
    Links().currentSlot = 1;
    EXPECT_EQ(ExchangeRequest(Links(), 8), 1); // the one frame before the link goes
    ASSERT_TRUE(ProcessEventsUntil([] { return GetInQLen(Links().serial, 4) == kComPortNotOpen; }));
    EXPECT_GT(GetComStat(Links().serial, 4) & kComErrDeviceLost, 0);
    EXPECT_EQ(GetComStat(Links().serial, 4), kComPortNotOpen);
    EXPECT_EQ(ComWrt(Links().serial, 4, Links().request.data(), 8), kComPortNotOpen);
}
