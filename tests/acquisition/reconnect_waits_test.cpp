// How soon a lost sensor is tried again, on the session's stepped clock: a TCP
// sensor whose port refuses the connection (a cheap try) at least every 2 s; a
// serial device that is not there, and a TCP sensor that is there but does
// not answer (a try that holds the cycle for the exchange's time-out), with
// waits that grow to 30 s.
#include "acquisition/reconnect.h"
#include "acquisition/run_state.h"
#include "core/ini/ini_store.h"
#include "core/runtime/runtime.h"
#include "link/link_state.h"
#include "support/sensor_sim.h"
#include "support/test_session.h"

#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr int kComPort = 43;

class ReconnectWaits : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAcquisitionState();
        ASSERT_TRUE(dir_.isValid());
        SetProgramDirectory(dir_.path().toStdString());
        TheRunState().runFlag = 1;
        TheRunState().recordMode = 1;
        reconnector_.setReport([this](int slot, bool connected, double nextWait) {
            waits_[slot].push_back(connected ? 0.0 : nextWait);
        });
    }
    void TearDown() override
    {
        reconnector_.forgetAll();
        ResetAcquisitionState();
    }
    static void UseTcp(int slot, quint16 port)
    {
        SlotLink& link = SlotOf(slot);
        link.protocol = kProtocolTcp;
        link.ipAddress = "127.0.0.1";
        link.portNumber = port;
    }
    // Tries every watched slot `tries` times, the clock stepped past each wait.
    void tryAgain(int tries)
    {
        for (int i = 0; i < tries; ++i) {
            TestClock().advance(SlotReconnector::kLongestWait);
            reconnector_.tick();
        }
    }

    QTemporaryDir dir_;
    SlotReconnector reconnector_{TestSession()};
    std::map<int, std::vector<double>> waits_;
};

TEST_F(ReconnectWaits, aRefusedTcpSensorIsTriedEveryTwoSecondsAnAbsentSerialDeviceLessOften)
{
    quint16 port = 0;
    {
        QTcpServer probe; // a port that nobody listens on once it is closed
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    UseTcp(1, port);
    IniText store = Ini_New(0);
    Ini_PutString(store, "COM PORTS", "COM" + std::to_string(kComPort),
                  dir_.filePath(QStringLiteral("no-such-device")).toStdString());
    ASSERT_EQ(Ini_WriteToFile(store, ProgramFilePath("ComPorts.cfg")), kIniOk);
    Ini_Dispose(store);
    SlotLink& serial = SlotOf(2);
    serial.protocol = kProtocolRs232;
    serial.comPort = kComPort;
    serial.baudRateIndex = 4;

    reconnector_.watch(1);
    reconnector_.watch(2);
    tryAgain(7);
    EXPECT_EQ(waits_[1], (std::vector<double>{2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(waits_[2], (std::vector<double>{2, 4, 8, 16, 30, 30, 30}));
}

TEST_F(ReconnectWaits, aTcpSensorThatDoesNotAnswerIsTriedLessOften)
{
    SensorSim sim({"--tcp", "0", "--fault", "silence"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    UseTcp(1, sim.tcpPort(1));
    reconnector_.watch(1);
    tryAgain(2); // each try waits for the check reply until its time-out
    EXPECT_EQ(waits_[1], (std::vector<double>{2, 4}));
}

} // namespace
