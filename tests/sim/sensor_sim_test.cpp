// The sensor simulator, driven as the program drives a sensor: requests built
// with BuildRequest, sent over a loopback TCP connection or a pseudo-terminal
// opened with QSerialPort, replies read back byte by byte.
#include "core/frame/frame.h"
#include "support/sensor_sim.h"
#include "ui/window_session.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Chooses the link each parameterized test runs over.
enum class Via { Tcp, Serial };

// One reply as parsed: header command and parameter plus the payload bytes that follow the header.
struct Frame {
    std::uint8_t command = 0;
    std::uint16_t parameter = 0;
    QByteArray payload;
};

// Unsigned view of the bytes, so the shifts in Word and HeaderLength don't sign-extend bytes above
// 0x7f.
const std::uint8_t* Bytes(const QByteArray& bytes, qsizetype at = 0)
{
    return reinterpret_cast<const std::uint8_t*>(bytes.constData()) + at;
}

// Little-endian 16-bit signed word i of a payload. Word 1, for example, comes from bytes 2 (low)
// and 3 (high).
std::int16_t Word(const QByteArray& payload, int i)
{
    const auto* p = Bytes(payload, 2 * i);
    return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}

// Reads the length from header bytes 4 and 5 without CheckReplyHeader, so a length the checks
// would refuse can still be inspected.
std::uint16_t HeaderLength(const QByteArray& frame, qsizetype at = 0)
{
    return static_cast<std::uint16_t>(Bytes(frame, at)[4] | (Bytes(frame, at)[5] << 8));
}

// Splits bytes into frames that pass both reply checks; false when anything
// else is found.
bool ParseGoodFrames(const QByteArray& bytes, std::vector<Frame>& frames)
{
    // Each pass consumes exactly one header plus its payload. A frame cut short at the end fails
    // instead of waiting for more, so callers read whole frames first. Empty input gives true with
    // no frames.
    qsizetype at = 0;
    while (at < bytes.size()) {
        ReplyHeader header;
        if (bytes.size() - at < kFrameHeaderSize || CheckReplyHeader(Bytes(bytes, at), header) != 1)
            return false;
        if (bytes.size() - at < kFrameHeaderSize + header.payloadLength)
            return false;
        const QByteArray payload = bytes.mid(at + kFrameHeaderSize, header.payloadLength);
        // An empty payload, such as the reply to a stream start or stop, is accepted on its header
        // alone.
        if (header.payloadLength > 0 &&
            CheckReplyPayload(Bytes(payload), header.payloadLength, header.payloadChecksum) != 1)
            return false;
        frames.push_back(Frame{header.command, header.parameter, payload});
        at += kFrameHeaderSize + header.payloadLength;
    }
    return true;
}

void SendRequest(QIODevice& device, std::uint8_t command, std::uint16_t parameter = 0)
{
    // Only kFrameHeaderSize bytes are written, so requests carry no payload.
    RequestBytes request{};
    BuildRequest(request, command, 0, parameter, 0);
    device.write(reinterpret_cast<const char*>(request.data()), kFrameHeaderSize);
    // Blocks up to 1 s for the write, so a following read waits on a request that has already
    // left.
    device.waitForBytesWritten(1000);
}

bool Gone(QIODevice& device)
{
    // A socket counts as gone once it leaves the connected state, and a serial port once it
    // reports any error.
    if (auto* socket = qobject_cast<QAbstractSocket*>(&device))
        return socket->state() != QAbstractSocket::ConnectedState;
    if (auto* port = qobject_cast<QSerialPort*>(&device))
        return port->error() != QSerialPort::NoError;
    return !device.isOpen();
}

struct Received {
    QByteArray bytes;
    // The split and glue faults are told apart by this count: one read for glued replies, several
    // for split ones.
    int reads = 0; // how many reads it took
};

// Reads until at least size bytes arrived, the peer went away or the time is up.
Received ReadAtLeast(QIODevice& device, qsizetype size, int timeoutMs = 3000)
{
    Received received;
    const QDeadlineTimer deadline(timeoutMs);
    while (received.bytes.size() < size && !deadline.hasExpired()) {
        // Waits only when nothing is buffered. The timeout is at least 1 ms because Qt's
        // waitForReadyRead treats -1 as no timeout.
        if (device.bytesAvailable() == 0 && !device.waitForReadyRead(static_cast<int>(
                                                std::max<qint64>(1, deadline.remainingTime())))) {
            // A timeout without data stops the loop only when the link is gone; otherwise the
            // deadline check decides.
            if (Gone(device))
                break;
            continue;
        }
        const QByteArray chunk = device.readAll();
        if (!chunk.isEmpty()) {
            received.bytes += chunk;
            ++received.reads;
        }
    }
    return received;
}

// Everything that arrives within ms.
QByteArray ReadFor(QIODevice& device, int ms)
{
    // 2^30 bytes never arrive, so this returns only when ms pass or the link goes away. The tests
    // use it to assert silence.
    return ReadAtLeast(device, 1 << 30, ms).bytes;
}

// A data reply: header plus a 32-byte payload of 16 words.
constexpr qsizetype kDataFrameSize = kFrameHeaderSize + 32;

// Reads good frames until one matches last (then nothing may follow it);
// false on anything else or when none came in time.
bool ReadFramesUntil(QIODevice& device, const std::function<bool(const Frame&)>& last,
                     std::vector<Frame>& frames, int timeoutMs = 3000)
{
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray bytes;
    while (!deadline.hasExpired()) {
        // Asking for 1 byte returns as soon as anything arrives, so frames are checked as they
        // come in.
        bytes += ReadAtLeast(device, 1, static_cast<int>(deadline.remainingTime())).bytes;
        qsizetype at = 0;
        ReplyHeader header;
        while (bytes.size() - at >= kFrameHeaderSize) {
            if (CheckReplyHeader(Bytes(bytes, at), header) != 1)
                return false;
            // The payload is incomplete, so more bytes are read before this header is used.
            if (bytes.size() - at < kFrameHeaderSize + header.payloadLength)
                break;
            if (header.payloadLength > 0 &&
                CheckReplyPayload(Bytes(bytes, at + kFrameHeaderSize), header.payloadLength,
                                  header.payloadChecksum) != 1)
                return false;
            Frame frame{header.command, header.parameter,
                        bytes.mid(at + kFrameHeaderSize, header.payloadLength)};
            at += kFrameHeaderSize + header.payloadLength;
            frames.push_back(frame);
            // The matching frame must be the last byte received. Anything after it, such as a data
            // frame after a pause, makes the call fail.
            if (last(frame))
                return at == bytes.size();
        }
        // Drops the frames already taken and keeps a partial tail, which the next read completes.
        bytes.remove(0, at);
    }
    return false;
}

std::function<bool(const Frame&)> IsReplyTo(std::uint8_t command)
{
    return [command](const Frame& frame) { return frame.command == command; };
}

std::unique_ptr<QIODevice> OpenSensor(const SensorSim& sim, int sensor)
{
    // A sensor with a non-zero TCP port is reached over TCP; any other sensor is opened through
    // its pseudo-terminal path. Both return null on failure.
    if (const quint16 port = sim.tcpPort(sensor); port != 0) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        if (!socket->waitForConnected(3000))
            return nullptr;
        return socket;
    }
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(sim.ptyPath(sensor));
    if (!serial->open(QIODevice::ReadWrite))
        return nullptr;
    // Discards anything already buffered in the port, so reads start empty.
    serial->clear();
    return serial;
}

// One simulated sensor reached over TCP or a pseudo-terminal.
class SimOverLink : public ::testing::TestWithParam<Via> {
protected:
    // options are the sensor's defaults (they come before the sensor).
    void Start(QStringList options)
    {
        // Port 0 lets the simulator pick the port, which OpenSensor reads back through tcpPort.
        if (GetParam() == Via::Tcp)
            options << QStringLiteral("--tcp") << QStringLiteral("0");
        else
            options << QStringLiteral("--serial");
        sim = std::make_unique<SensorSim>(options);
        ASSERT_TRUE(sim->isReady()) << sim->startError().toStdString();
        // Sensors are numbered from 1.
        link = OpenSensor(*sim, 1);
        ASSERT_TRUE(link);
    }

    // Sends one request and waits for at least size bytes. Any extra bytes from the same reads are
    // parsed too, and every byte must belong to a good frame.
    std::vector<Frame> Exchange(std::uint8_t command, std::uint16_t parameter, qsizetype size)
    {
        SendRequest(*link, command, parameter);
        const Received received = ReadAtLeast(*link, size);
        std::vector<Frame> frames;
        EXPECT_TRUE(ParseGoodFrames(received.bytes, frames))
            << received.bytes.toHex().toStdString();
        return frames;
    }

    std::unique_ptr<SensorSim> sim;
    std::unique_ptr<QIODevice> link;
};

INSTANTIATE_TEST_SUITE_P(Links, SimOverLink, ::testing::Values(Via::Tcp, Via::Serial),
                         [](const ::testing::TestParamInfo<Via>& param) {
                             return std::string(param.param == Via::Tcp ? "Tcp" : "Serial");
                         });

TEST_P(SimOverLink, checkReplyCarriesTheTextAndPollReplyHoldsSixteenWords)
{
    // With the counter signal, word i of poll n (from 0) is n + i.
    Start({"--check-text", "Pump 7", "--signal", "counter"});

    // "Pump 7" is 6 characters; the reply adds a terminating zero, for 7 bytes.
    auto frames = Exchange(kCommandCheck, 0, kFrameHeaderSize + 7);
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0].command, kCommandCheck);
    EXPECT_EQ(frames[0].parameter, 0);
    EXPECT_EQ(frames[0].payload, QByteArray("Pump 7\0", 7));

    for (int sample = 0; sample < 2; ++sample) {
        frames = Exchange(kCommandPoll, 0, kDataFrameSize);
        ASSERT_EQ(frames.size(), 1U);
        EXPECT_EQ(frames[0].command, kCommandPoll);
        ASSERT_EQ(frames[0].payload.size(), 32);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(Word(frames[0].payload, i), sample + i) << "word " << i;
    }
}

TEST_P(SimOverLink, streamRunsFromStartToStopAndPausesOnToggle)
{
    Start({"--rate", "50"});

    // Parameter 1 starts streaming; the same command with 0 stops it.
    auto frames = Exchange(kCommandStream, 1, kFrameHeaderSize);
    ASSERT_GE(frames.size(), 1U);
    EXPECT_EQ(frames[0].command, kCommandStream);
    EXPECT_TRUE(frames[0].payload.isEmpty()); // the reply to the start comes first

    frames.clear();
    // At this rate, 400 ms should bring several data frames, each with a 32-byte payload.
    ASSERT_TRUE(ParseGoodFrames(ReadFor(*link, 400), frames));
    ASSERT_GT(frames.size(), 0U);
    for (const Frame& frame : frames)
        EXPECT_EQ(frame.payload.size(), 32);

    // Pause and continue are the same frame, and neither is answered. A check
    // request after it marks the point from which nothing may be streamed.
    SendRequest(*link, kCommandPauseContinue, 0);
    SendRequest(*link, kCommandCheck);
    frames.clear();
    // Data frames queued before the pause may arrive, but the check reply has to end the bytes.
    ASSERT_TRUE(ReadFramesUntil(*link, IsReplyTo(kCommandCheck), frames));
    EXPECT_TRUE(ReadFor(*link, 300).isEmpty()) << "frames while paused";
    SendRequest(*link, kCommandPauseContinue, 0);
    // After the toggle, data must start again within 2 s.
    EXPECT_GE(ReadAtLeast(*link, kDataFrameSize, 2000).bytes.size(), kDataFrameSize);

    // The stop reply follows whatever data frames were still queued.
    SendRequest(*link, kCommandStream, 0);
    frames.clear();
    // The stop reply is recognized by its empty payload, since every data frame carries 32 bytes.
    ASSERT_TRUE(ReadFramesUntil(
        *link, [](const Frame& f) { return f.payload.isEmpty(); }, frames));
    EXPECT_EQ(frames.back().command, kCommandStream);
    EXPECT_TRUE(ReadFor(*link, 300).isEmpty()) << "frames after the stop";
}

TEST_P(SimOverLink, garbageAndBadRequestsAreSkippedUntilAGoodHeader)
{
    Start({});
    QByteArray noise("\x01\x55\x02", 3);
    // Builds a good poll request in the request buffer held by Links(), then copies it so one bit
    // can be flipped.
    BuildRequest(Links().request, kCommandPoll, 0, 0, 0);
    QByteArray badRequest(reinterpret_cast<const char*>(Links().request.data()), kFrameHeaderSize);
    // Flipping the low bit of byte 7 makes the header fail its check, so the simulator must skip
    // it.
    badRequest[7] = static_cast<char>(badRequest[7] ^ 0x01);
    link->write(noise + badRequest);
    SendRequest(*link, kCommandPoll);

    std::vector<Frame> frames;
    // Only the final good poll is answered, and no second frame follows it.
    ASSERT_TRUE(ParseGoodFrames(ReadAtLeast(*link, kDataFrameSize).bytes, frames));
    EXPECT_EQ(frames.size(), 1U);
    EXPECT_TRUE(ReadFor(*link, 200).isEmpty());
    const auto counts = sim->counts();
    ASSERT_EQ(counts.count(1), 1U);
    EXPECT_EQ(counts.at(1).requests, 1);
    // Skipped counts every byte before the good header: the 3 noise bytes plus the whole bad
    // request. Requests counts only the good one.
    EXPECT_EQ(counts.at(1).skipped, noise.size() + kFrameHeaderSize);
}

TEST_P(SimOverLink, disconnectFaultClosesTheLinkAfterItsFrames)
{
    // With disconnect:2, the link closes right after the second reply.
    Start({"--fault", "disconnect:2"});
    EXPECT_EQ(Exchange(kCommandPoll, 0, kDataFrameSize).size(), 1U);
    EXPECT_EQ(Exchange(kCommandPoll, 0, kDataFrameSize).size(), 1U);
    // The simulator announces the close on its output as this line.
    EXPECT_TRUE(sim->waitForLine(QStringLiteral("event 1 closed")));
    SendRequest(*link, kCommandPoll);
    // After the close, a new poll gets nothing back.
    EXPECT_TRUE(ReadFor(*link, 300).isEmpty());
}

// Each fault, switched on through the control channel, visible in the bytes
// of a poll reply.
TEST(SensorSimFaults, eachFaultShowsInTheReplyBytes)
{
    // A single TCP sensor. Its faults are changed while it runs through the control channel.
    SensorSim sim({"--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    auto link = OpenSensor(sim, 1);
    ASSERT_TRUE(link);

    struct Case {
        const char* fault;
        std::function<void(QIODevice&)> check;
    };
    // Sends a poll and waits for size bytes, one data reply by default.
    const auto pollReply = [](QIODevice& device, qsizetype size = kDataFrameSize) {
        SendRequest(device, kCommandPoll);
        return ReadAtLeast(device, size);
    };
    const std::vector<Case> cases = {
        {"silence",
         [&](QIODevice& d) {
             SendRequest(d, kCommandPoll);
             EXPECT_TRUE(ReadFor(d, 300).isEmpty());
         }},
        {"bad-header",
         [&](QIODevice& d) {
             const QByteArray reply = pollReply(d).bytes;
             ASSERT_EQ(reply.size(), kDataFrameSize);
             ReplyHeader header;
             // Only the header check fails; the sync byte itself is intact.
             EXPECT_EQ(CheckReplyHeader(Bytes(reply), header), -1);
             EXPECT_EQ(Bytes(reply)[0], kFrameSync);
         }},
        {"bad-sync",
         [&](QIODevice& d) {
             const QByteArray reply = pollReply(d).bytes;
             ASSERT_EQ(reply.size(), kDataFrameSize);
             // The checksum over the 8 header bytes still comes out 0, as for a consistent header,
             // yet the first byte is not the sync byte.
             EXPECT_EQ(FrameChecksum(Bytes(reply), 0, 8), 0);
             EXPECT_NE(Bytes(reply)[0], kFrameSync);
         }},
        {"bad-payload",
         [&](QIODevice& d) {
             const QByteArray reply = pollReply(d).bytes;
             ReplyHeader header;
             // The header passes, but its payload checksum does not match.
             ASSERT_EQ(CheckReplyHeader(Bytes(reply), header), 1);
             EXPECT_EQ(
                 CheckReplyPayload(Bytes(reply, 8), header.payloadLength, header.payloadChecksum),
                 -1);
         }},
        {"oversize:2000",
         [&](QIODevice& d) {
             const QByteArray reply = pollReply(d).bytes;
             ASSERT_EQ(reply.size(), kDataFrameSize);
             EXPECT_EQ(FrameChecksum(Bytes(reply), 0, 8), 0);
             // The header is consistent but claims a 2000-byte payload while only 32 bytes follow.
             EXPECT_EQ(HeaderLength(reply), 2000);
         }},
        {"garbage:5",
         [&](QIODevice& d) {
             // Five leading bytes with no sync byte, then a frame that parses cleanly.
             const QByteArray reply = pollReply(d, kDataFrameSize + 5).bytes;
             ASSERT_EQ(reply.size(), kDataFrameSize + 5);
             EXPECT_FALSE(reply.left(5).contains(static_cast<char>(kFrameSync)));
             std::vector<Frame> frames;
             EXPECT_TRUE(ParseGoodFrames(reply.mid(5), frames));
         }},
        {"split:4,100",
         [&](QIODevice& d) {
             const Received reply = pollReply(d);
             std::vector<Frame> frames;
             EXPECT_TRUE(ParseGoodFrames(reply.bytes, frames));
             // The reply must arrive over more than one read.
             EXPECT_GT(reply.reads, 1);
         }},
        {"glue:2",
         [&](QIODevice& d) {
             // The first reply is held back and sent together with the second, so one read brings
             // both.
             SendRequest(d, kCommandPoll);
             EXPECT_TRUE(ReadFor(d, 300).isEmpty()) << "the first reply is held back";
             const Received replies = pollReply(d, 2 * kDataFrameSize);
             std::vector<Frame> frames;
             EXPECT_TRUE(ParseGoodFrames(replies.bytes, frames));
             EXPECT_EQ(frames.size(), 2U);
             EXPECT_EQ(replies.reads, 1);
         }},
        {"delay:600",
         [&](QIODevice& d) {
             SendRequest(d, kCommandPoll);
             // Nothing may arrive within 200 ms, but the reply still comes within the default 3 s.
             EXPECT_TRUE(ReadFor(d, 200).isEmpty()) << "the reply is delayed";
             EXPECT_EQ(ReadAtLeast(d, kDataFrameSize).bytes.size(), kDataFrameSize);
         }},
        {"bad-header@2",
         [&](QIODevice& d) {
             ReplyHeader header;
             // With bad-header@2, every second reply fails, starting with the second.
             for (const int expected : {1, -1, 1, -1})
                 EXPECT_EQ(CheckReplyHeader(Bytes(pollReply(d).bytes), header), expected);
         }},
        {"silence/check",
         [&](QIODevice& d) {
             // Polls are still answered; only the check request goes unanswered.
             EXPECT_EQ(pollReply(d).bytes.size(), kDataFrameSize);
             SendRequest(d, kCommandCheck);
             EXPECT_TRUE(ReadFor(d, 300).isEmpty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case starts from no faults, so faults from earlier cases don't pile up.
        ASSERT_EQ(sim.control(QStringLiteral("fault 1 off")), QStringLiteral("ok fault 1 off"));
        const QString answer =
            sim.control(QStringLiteral("fault 1 %1").arg(QLatin1String(c.fault)));
        ASSERT_TRUE(answer.startsWith(QStringLiteral("ok fault 1 "))) << answer.toStdString();
        c.check(*link);
        // Nothing may be left on the link, or it would spill into the next case.
        ASSERT_TRUE(ReadFor(*link, 50).isEmpty());
    }

    ASSERT_EQ(sim.control(QStringLiteral("fault 1 off")), QStringLiteral("ok fault 1 off"));
    EXPECT_EQ(pollReply(*link).bytes.size(), kDataFrameSize);
    const auto counts = sim.counts();
    ASSERT_EQ(counts.count(1), 1U);
    EXPECT_GT(counts.at(1).faulted, 0);
}

TEST(SensorSimControl, faultsCanBeListedAndBadLinesAreRefused)
{
    // The --fault given after the first sensor belongs to sensor 1 only, so sensor 2 starts with
    // no faults.
    SensorSim sim({"--tcp", "0", "--fault", "split:2,5@3/data", "--tcp", "0"});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    EXPECT_EQ(sim.control("faults 1"), "ok faults 1 split:2,5@3/data");
    EXPECT_EQ(sim.control("faults 2"), "ok faults 2");
    // "fault all … on" adds the fault to every sensor. Sensor 1 then has split and garbage:7, and
    // the next line removes split by name alone.
    EXPECT_EQ(sim.control("fault all garbage:7 on"), "ok fault all garbage:7 on");
    EXPECT_EQ(sim.control("faults 2"), "ok faults 2 garbage:7");
    EXPECT_EQ(sim.control("fault 1 split off"), "ok fault 1 split off");
    EXPECT_EQ(sim.control("faults 1"), "ok faults 1 garbage:7");
    // An unknown sensor, an unknown fault, a negative delay and an unknown command are each
    // answered with "error …", and the simulator keeps running.
    for (const char* bad :
         {"fault 3 silence", "fault 1 nonsense", "fault 1 delay:-4", "frobnicate"})
        EXPECT_TRUE(sim.control(bad).startsWith("error ")) << bad;
    EXPECT_TRUE(sim.running());
}

TEST(SensorSimProcess, countsArePrintedAtTheEndAndSigtermEndsCleanly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString linkPath = dir.filePath(QStringLiteral("sensor-2"));
    // Sensor 1 uses TCP, and sensor 2 a pseudo-terminal. --link follows --serial and names a
    // symlink to the terminal.
    SensorSim sim({"--tcp", "0", "--serial", "--link", linkPath});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
    EXPECT_EQ(sim.linkPath(2), linkPath);
    EXPECT_EQ(QFileInfo(linkPath).symLinkTarget(), sim.ptyPath(2));

    auto tcp = OpenSensor(sim, 1);
    auto serial = OpenSensor(sim, 2);
    ASSERT_TRUE(tcp && serial);
    // Each reply is read before the next poll, so the counts are exactly 3 for sensor 1 and 1 for
    // sensor 2.
    for (int i = 0; i < 3; ++i) {
        SendRequest(*tcp, kCommandPoll);
        ReadAtLeast(*tcp, kDataFrameSize);
    }
    SendRequest(*serial, kCommandCheck);
    ReadAtLeast(*serial, kFrameHeaderSize + 1);

    // Ends the simulator and returns its counts per sensor. The ending must be a normal exit with
    // code 0.
    const auto counts = sim.stop();
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    ASSERT_EQ(counts.size(), 2U);
    EXPECT_EQ(counts.at(1).requests, 3);
    EXPECT_EQ(counts.at(1).frames, 3);
    EXPECT_EQ(counts.at(2).requests, 1);
    EXPECT_EQ(counts.at(2).frames, 1);
    EXPECT_FALSE(QFileInfo(linkPath).isSymLink()) << "the link is removed at the end";
}

TEST(SensorSimProcess, helpAndBadArguments)
{
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* output; // expected in standard output or standard error
    };
    // Bad arguments exit with code 2 and help with 0. The message may be on either output stream.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: quarvel-sensor-sim"},
        {{}, 2, "no sensor"},
        {{"--tcp", "70000"}, 2, "--tcp needs a port"},
        {{"--link", "/tmp/x", "--tcp", "0"}, 2, "--link must follow --serial"},
        {{"--tcp", "0", "--fault", "bogus"}, 2, "unknown fault"},
        {{"--tcp", "0", "--signal", "square"}, 2, "unknown signal"},
    };
    for (const Case& c : cases) {
        QProcess process;
        process.start(SensorSim::programPath(), c.arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        const QByteArray output = process.readAllStandardOutput() + process.readAllStandardError();
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(output.contains(c.output)) << output.toStdString();
    }
}

} // namespace
