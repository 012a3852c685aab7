/*
 * Measures the most rows per second the stream cycle's I/O can reach, with no program in between:
 * the simulator streams from eight TCP sensors, one connection each over loopback, and a single
 * thread polls them all. Bytes read from a socket build up in that sensor's FloorSlot, and
 * TakeFrames turns every whole frame in them into a row appended to that sensor's file. The clock
 * starts at the first batch that yields rows, and that batch's rows are left out of the count.
 */
#include "stream_floor.h"

#include "core/frame/frame.h"
#include "core/output/clock_texts.h"
#include "core/output/output_format.h"
#include "core/output/run_record.h"
#include "link/transport.h"
#include "support/sensor_sim.h"

#include <QDir>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kSensors = 8;

// Seconds on the steady clock as a double; only differences between two calls are used.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One per sensor: the socket and the output file descriptor (-1 until opened), and the received
// bytes with `start` as the offset of the first byte not yet taken.
struct FloorSlot {
    int socket = -1;
    int file = -1;
    std::vector<std::uint8_t> bytes; // received, not yet taken
    std::size_t start = 0;
};

int Connect(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On a failed connect the descriptor is closed and -1 returned, which the caller treats as a
    // link that did not start.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// Takes every whole frame in the slot's bytes; a row for each data frame.
// Returns the rows written.
long long TakeFrames(FloorSlot& slot, const RunRecord& run, std::array<std::int16_t, 16>& values)
{
    long long rows = 0;
    for (;;) {
        const std::size_t have = slot.bytes.size() - slot.start;
        if (have < kFrameHeaderSize)
            break;
        const std::uint8_t* frame = slot.bytes.data() + slot.start;
        ReplyHeader header;
        if (CheckReplyHeader(frame, header) != 1) {
            slot.start += 1; // look for the next sync byte
            continue;
        }
        // A frame whose payload has not fully arrived is left in place with `start` unmoved, so
        // the next call retries it once more bytes are in.
        if (have < kFrameHeaderSize + std::size_t{header.payloadLength})
            break;
        // The frame is passed over before its payload is checked, so an empty or bad payload is
        // dropped, not scanned again.
        slot.start += kFrameHeaderSize + header.payloadLength;
        if (header.payloadLength == 0 ||
            CheckReplyPayload(frame + kFrameHeaderSize, header.payloadLength,
                              header.payloadChecksum) != 1)
            continue;
        values.fill(0);
        // Payload bytes are read as little-endian 16-bit values, at most 16: a 6-byte payload
        // fills three values, the rest stay 0 from the fill, and an odd last byte is ignored.
        for (int i = 0; i < header.payloadLength / 2 && i < 16; ++i)
            values[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
                frame[kFrameHeaderSize + 2 * i] | (frame[kFrameHeaderSize + 2 * i + 1] << 8));
        const ClockTexts stamp = LocalClockTexts(std::chrono::system_clock::now());
        const std::string row = OutputRowText(run, values, stamp.date, stamp.time);
        // A short or failed write adds no row.
        if (::write(slot.file, row.data(), row.size()) == static_cast<ssize_t>(row.size()))
            ++rows;
    }
    // Taken bytes are removed only when all are taken or more than 64 KiB are, which keeps a
    // partial frame and bounds the buffer without erasing on every read.
    if (slot.start > 0 && slot.start == slot.bytes.size()) {
        slot.bytes.clear();
        slot.start = 0;
    } else if (slot.start > 64 * 1024) {
        slot.bytes.erase(slot.bytes.begin(), slot.bytes.begin() + static_cast<long>(slot.start));
        slot.start = 0;
    }
    return rows;
}

} // namespace

double StreamFloorRowsPerSecond(const char* rate, double seconds)
{
    QStringList args{"--signal", "counter", "--rate", QString::fromLatin1(rate)};
    for (int s = 1; s <= kSensors; ++s)
        args << "--tcp"
             << "0";
    SensorSim sim(args);
    if (!sim.isReady())
        return 0;
    QTemporaryDir dir;
    RunRecord run;
    run.saveData = 1;
    run.dataSave.fill(1);

    std::array<FloorSlot, kSensors> floorSlots;
    std::array<pollfd, kSensors> polled{};
    RequestBytes request{};
    // A single request is built once and its header bytes are sent to every sensor.
    BuildRequest(request, kCommandStream, 0, 1, 0);
    for (int s = 0; s < kSensors; ++s) {
        FloorSlot& slot = floorSlots[static_cast<std::size_t>(s)];
        slot.socket = Connect(sim.tcpPort(s + 1));
        const std::string path =
            QDir(dir.path()).filePath(QStringLiteral("floor%1.txt").arg(s + 1)).toStdString();
        slot.file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (slot.socket < 0 || slot.file < 0 ||
            ::write(slot.socket, request.data(), kRequestHeaderBytes) != kRequestHeaderBytes)
            return 0;
        polled[static_cast<std::size_t>(s)] = {slot.socket, POLLIN, 0};
    }

    std::array<std::int16_t, 16> values{};
    std::array<std::uint8_t, 64 * 1024> chunk{};
    long long rows = 0;
    double start = 0;
    for (;;) {
        // With a 100 ms timeout, the loop only leaves after the first row has started the clock
        // and `seconds` have passed.
        if (::poll(polled.data(), polled.size(), 100) <= 0)
            continue;
        for (int s = 0; s < kSensors; ++s) {
            if ((polled[static_cast<std::size_t>(s)].revents & POLLIN) == 0)
                continue;
            FloorSlot& slot = floorSlots[static_cast<std::size_t>(s)];
            const ssize_t got = ::read(slot.socket, chunk.data(), chunk.size());
            if (got <= 0)
                continue;
            slot.bytes.insert(slot.bytes.end(), chunk.data(), chunk.data() + got);
            const long long taken = TakeFrames(slot, run, values);
            // The batch that starts the clock came in before it, so its rows are not counted.
            if (start == 0 && taken > 0)
                start = Now();
            else
                rows += taken;
        }
        if (start > 0 && Now() - start >= seconds)
            break;
    }
    const double elapsed = Now() - start;
    for (FloorSlot& slot : floorSlots) {
        ::close(slot.socket);
        ::close(slot.file);
    }
    // For example, 80000 rows over 10 s gives 8000 rows per second.
    return elapsed > 0 ? static_cast<double>(rows) / elapsed : 0;
}
