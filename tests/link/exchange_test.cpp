// The request and reply exchange against a simulated sensor, over loopback TCP
// and over a pseudo-terminal serial link.
#include "core/frame/frame.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/transport.h"
#include "support/link_test_support.h"
#include "support/sensor_sim.h"
#include "ui/window_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

enum class Via { Tcp, Serial };

constexpr int kSlot = 1;
constexpr int kComPort = 7;
constexpr int kPollPayloadBytes = 32; // 16 words

const char* ViaName(Via via)
{
    return via == Via::Tcp ? "Tcp" : "Serial";
}

// One simulated sensor (a counter signal: word i of sample n is n + i) on slot 1.
class SensorOnSlot {
public:
    explicit SensorOnSlot(Via via, const QStringList& extra = {})
    {
        ResetLinks();
        QStringList args{"--signal", "counter", "--check-text", "Pump 7"};
        args << extra;
        args << (via == Via::Tcp ? QStringList{"--tcp", "0"} : QStringList{"--serial"});
        sim = std::make_unique<SensorSim>(args);
        if (!sim->isReady())
            return;
        if (via == Via::Tcp) {
            SetTcpSlot(kSlot, sim->tcpPort(1));
        } else {
            dir.map(kComPort, sim->ptyPath(1));
            SetSerialSlot(kSlot, kComPort);
        }
        status = OpenSlot(kSlot);
    }
    ~SensorOnSlot() { ResetLinks(); }

    ComPortsDir dir;
    std::unique_ptr<SensorSim> sim;
    int status = 1;
};

int Poll()
{
    BuildRequest(Links().request, kCommandPoll, 0, 0, 0);
    return ExchangeRequest(Links(), 8);
}

class ExchangeTest : public ::testing::TestWithParam<Via> {};

} // namespace

TEST_P(ExchangeTest, goodReplyIsTakenWithItsPayload)
{
    SensorOnSlot sensor(GetParam());
    ASSERT_TRUE(sensor.sim->isReady()) << sensor.sim->startError().toStdString();
    ASSERT_EQ(sensor.status, 0) << Links().linkErrorText;

    for (int sample = 0; sample < 3; ++sample) {
        ASSERT_EQ(Poll(), 1) << "sample " << sample;
        const SlotLink& link = SlotOf(kSlot);
        EXPECT_EQ(link.frames.header().command, kCommandPoll);
        EXPECT_EQ(link.frames.header().payloadLength, kPollPayloadBytes);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(PayloadWord(i), sample + i) << "word " << i;
    }
    EXPECT_EQ(sensor.sim->counts()[1].requests, 3);
}

TEST_P(ExchangeTest, replyWithoutPayloadIsCompleteAfterItsHeader)
{
    SensorOnSlot sensor(GetParam());
    ASSERT_TRUE(sensor.sim->isReady()) << sensor.sim->startError().toStdString();
    ASSERT_EQ(sensor.status, 0) << Links().linkErrorText;

    EXPECT_EQ(StopStreamExchange(Links()), 1);
    EXPECT_EQ(SlotOf(kSlot).frames.header().command, kCommandStream);
    EXPECT_EQ(SlotOf(kSlot).frames.header().payloadLength, 0);
}

TEST_P(ExchangeTest, replyArrivingInSmallPiecesIsAccepted)
{
    SensorOnSlot sensor(GetParam(), {"--fault", "split:3,15"});
    ASSERT_TRUE(sensor.sim->isReady()) << sensor.sim->startError().toStdString();
    ASSERT_EQ(sensor.status, 0) << Links().linkErrorText;

    ASSERT_EQ(Poll(), 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(PayloadWord(i), i);
}

TEST_P(ExchangeTest, checkConnectionTakesTheCheckText)
{
    SensorOnSlot sensor(GetParam());
    ASSERT_TRUE(sensor.sim->isReady()) << sensor.sim->startError().toStdString();
    ASSERT_EQ(sensor.status, 0) << Links().linkErrorText;

    Links().currentSlot = kSlot;
    CheckSensor(Links());
    EXPECT_EQ(TheExchangeState().checkResult, 1);
    EXPECT_EQ(TheExchangeState().checkText, "Pump 7");
}

INSTANTIATE_TEST_SUITE_P(Links, ExchangeTest, ::testing::Values(Via::Tcp, Via::Serial),
                         [](const auto& p) { return ViaName(p.param); });

// Bad replies fail the exchange. A bad header leaves the slot's reply header
// record as the last good header made it; a header that announces more payload
// than a frame holds counts as bad.
namespace {
struct BadReply {
    const char* name;
    const char* fault;
    bool headerGood;
};
class BadReplyTest : public ::testing::TestWithParam<std::tuple<Via, BadReply>> {};
} // namespace

TEST_P(BadReplyTest, failsTheExchange)
{
    const auto& [via, bad] = GetParam();
    SensorOnSlot sensor(via, {"--fault", QString(bad.fault) + "/poll"});
    ASSERT_TRUE(sensor.sim->isReady()) << sensor.sim->startError().toStdString();
    ASSERT_EQ(sensor.status, 0) << Links().linkErrorText;

    ASSERT_EQ(StopStreamExchange(Links()), 1); // a good header: command 30, no payload
    EXPECT_EQ(Poll(), -1);
    const ReplyHeader& record = SlotOf(kSlot).frames.header();
    if (bad.headerGood) {
        EXPECT_EQ(record.command, kCommandPoll);
        EXPECT_EQ(record.payloadLength, kPollPayloadBytes);
    } else {
        EXPECT_EQ(record.command, kCommandStream);
        EXPECT_EQ(record.payloadLength, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, BadReplyTest,
    ::testing::Combine(::testing::Values(Via::Tcp, Via::Serial),
                       ::testing::Values(BadReply{"BadHeaderChecksum", "bad-header", false},
                                         BadReply{"BadSyncByte", "bad-sync", false},
                                         BadReply{"Oversize1017", "oversize:1017", false},
                                         BadReply{"Oversize2000", "oversize:2000", false},
                                         BadReply{"BadPayloadChecksum", "bad-payload", true})),
    [](const auto& p) {
        return std::string(ViaName(std::get<0>(p.param))) + std::get<1>(p.param).name;
    });

// A sensor that does not answer in time: -1 after the 3 s header wait.
TEST(ExchangeTimeout, silentTcpSensorFailsAfterTheWait)
{
    SensorOnSlot sensor(Via::Tcp, {"--fault", "silence/poll"});
    ASSERT_TRUE(sensor.sim->isReady()) << sensor.sim->startError().toStdString();
    ASSERT_EQ(sensor.status, 0) << Links().linkErrorText;

    EXPECT_EQ(Poll(), -1);
    EXPECT_GT(TheExchangeState().elapsed, kReplyHeaderWait);
    EXPECT_EQ(SlotOf(kSlot).frames.count(), 0);
}

// Over RS-232 the header read after a time-out still takes a reply that comes
// within the port's 2 s read time-out, but the exchange fails.
TEST(ExchangeTimeout, lateSerialReplyIsReadButNotUsed)
{
    SensorOnSlot sensor(Via::Serial, {"--fault", "delay:3400/poll"});
    ASSERT_TRUE(sensor.sim->isReady()) << sensor.sim->startError().toStdString();
    ASSERT_EQ(sensor.status, 0) << Links().linkErrorText;

    EXPECT_EQ(Poll(), -1);
    const auto buffer = SlotOf(kSlot).frames.bytes();
    ASSERT_GE(buffer.size(), 2U);
    EXPECT_EQ(buffer[0], kFrameSync); // the late header was read
    EXPECT_EQ(buffer[1], kCommandPoll);
}
