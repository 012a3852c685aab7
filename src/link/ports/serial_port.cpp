/*
 * Implements the numbered serial port operations over QSerialPort, keeping each open port in a map
 * from port number to its entry inside a SerialPorts object. OpenComConfig checks the settings,
 * resolves the device through the COM port table, opens and configures it, and only then stores
 * it. It also hooks an error handler that records error bits and closes the device on read, write
 * or resource failures. The other calls look up the entry and return kComPortNotOpen when it is
 * absent or closed. They look the entry up again after any wait, because the handler can close the
 * device meanwhile.
 */
#include "link/ports/serial_port.h"

#include "link/ports/com_port_paths.h"
#include "link/ports/platform_errors.h"

#include <QElapsedTimer>
#include <QSerialPort>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// A port's entry: the device, the time-out that reads use and that writes use while waiting for
// room, the output bound ComWrt enforces, and the error bits GetComStat returns and clears.
struct ComPort {
    std::unique_ptr<QSerialPort> port;
    int readTimeoutMs = 2000;
    int outputQueueSize = 1024;
    int errorBits = 0;
};

} // namespace

struct SerialPorts::Table {
    std::map<int, ComPort> ports;
};

SerialPorts::SerialPorts() : table_(std::make_unique<Table>()) {}

SerialPorts::~SerialPorts() = default;

namespace {

std::map<int, ComPort>& Ports(SerialPorts& com)
{
    return com.table().ports;
}

// The entry of an open port, or nullptr.
ComPort* OpenPort(SerialPorts& com, int port)
{
    auto& ports = Ports(com);
    auto it = ports.find(port);
    // An entry whose device the error handler closed stays in the map but counts as not open here.
    if (it == ports.end() || !it->second.port || !it->second.port->isOpen())
        return nullptr;
    return &it->second;
}

// Codes 0 to 4 are none, odd, even, mark and space parity; any other code returns false, and
// OpenComConfig then reports kComInvalidParameter.
bool ParityFor(int parity, QSerialPort::Parity& out)
{
    switch (parity) {
    case 0: out = QSerialPort::NoParity; return true;
    case 1: out = QSerialPort::OddParity; return true;
    case 2: out = QSerialPort::EvenParity; return true;
    case 3: out = QSerialPort::MarkParity; return true;
    case 4: out = QSerialPort::SpaceParity; return true;
    default: return false;
    }
}

// A port whose device fails (its far end gone, the adapter pulled) is closed on
// the first error: Qt would otherwise report the error again at full speed
// until someone closes it. The error bits tell the next GetComStat.
void WatchErrors(SerialPorts& com, int number, QSerialPort* port)
{
    // The handler first checks that the map still holds this very device under the number, so an
    // error from a device no longer stored there changes nothing.
    const auto onError = [&com, number, port](QSerialPort::SerialPortError error) {
        auto& ports = Ports(com);
        auto it = ports.find(number);
        if (it == ports.end() || it->second.port.get() != port)
            return;
        switch (error) {
        case QSerialPort::ReadError: it->second.errorBits |= kComErrRead; break;
        case QSerialPort::WriteError: it->second.errorBits |= kComErrWrite; break;
        // A resource error sets no read or write bit but still marks the device lost and closes
        // it.
        case QSerialPort::ResourceError: break;
        default: return; // time-outs and set-up errors are reported by the caller
        }
        it->second.errorBits |= kComErrDeviceLost;
        if (port->isOpen())
            port->close();
    };
    // With the port as the context object, the connection ends when the port is destroyed.
    QObject::connect(port, &QSerialPort::errorOccurred, port, onError);
}

} // namespace

int OpenComConfig(SerialPorts& com, int port, const std::string& deviceName, long baudRate,
                  int parity, int dataBits, int stopBits, int inputQueueSize, int outputQueueSize)
{
    // Every argument check comes before anything is closed: the port number, then framing and
    // queue sizes, then a baud rate outside 1..4,000,000.
    if (port < 1)
        return kComInvalidPortNumber;
    QSerialPort::Parity qtParity{};
    if (!ParityFor(parity, qtParity) || dataBits < 5 || dataBits > 8 ||
        (stopBits != 1 && stopBits != 2) || inputQueueSize < 1 || outputQueueSize < 1)
        return kComInvalidParameter;
    if (baudRate < 1 || baudRate > 4'000'000)
        return kComInvalidBaudRate;
    // The old entry is erased before the new device opens, so a failed open leaves this number
    // with no port.
    CloseCom(com, port);

    // An empty device name means the COM port table's mapping for this number.
    const std::string path = deviceName.empty() ? com.comPorts().devicePath(port) : deviceName;
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(QString::fromStdString(path));
    // Bounded: a device that floods a stalled reader waits in the kernel, not here.
    serial->setReadBufferSize(inputQueueSize);
    // On any failure from here on, the unique_ptr destroys the QSerialPort and no entry is stored.
    if (!serial->open(QIODevice::ReadWrite))
        return SerialStatusFor(serial->error());
    // A refused baud rate reports kComInvalidBaudRate whatever error Qt records.
    if (!serial->setBaudRate(static_cast<qint32>(baudRate)))
        return kComInvalidBaudRate;
    if (!serial->setParity(qtParity) ||
        !serial->setDataBits(static_cast<QSerialPort::DataBits>(dataBits)) ||
        !serial->setStopBits(stopBits == 1 ? QSerialPort::OneStop : QSerialPort::TwoStop))
        return SerialStatusFor(serial->error());

    // The raw pointer is taken before the move, so the error handler can be tied to the device
    // that the map now owns.
    QSerialPort* raw = serial.get();
    // CloseCom erased any old entry, so operator[] makes a fresh one with readTimeoutMs 2000 and
    // errorBits 0.
    auto& entry = Ports(com)[port];
    entry.port = std::move(serial);
    entry.outputQueueSize = outputQueueSize;
    WatchErrors(com, port, raw);
    return 0;
}

int CloseCom(SerialPorts& com, int port)
{
    auto& ports = Ports(com);
    auto it = ports.find(port);
    if (it == ports.end())
        return kComPortNotOpen;
    // An entry whose device the error handler closed is still removed from the map, but the call
    // returns kComPortNotOpen.
    const bool wasOpen = it->second.port && it->second.port->isOpen();
    ports.erase(it); // closes the device
    return wasOpen ? 0 : kComPortNotOpen;
}

void CloseAllComPorts(SerialPorts& com)
{
    Ports(com).clear();
}

int SetComTime(SerialPorts& com, int port, double seconds)
{
    ComPort* entry = OpenPort(com, port);
    if (!entry)
        return kComPortNotOpen;
    // The negated test also rejects NaN, and the upper bound keeps the milliseconds within int.
    // Example: 1.5 s gives 1500 ms; 0.0004 s truncates to 0.
    if (!(seconds >= 0.0) || seconds > 1.0e6)
        return kComInvalidParameter;
    entry->readTimeoutMs = static_cast<int>(seconds * 1000.0);
    return 0;
}

int SetCTSMode(SerialPorts& com, int port, int mode)
{
    ComPort* entry = OpenPort(com, port);
    if (!entry)
        return kComPortNotOpen;
    if (mode != 0 && mode != 1)
        return kComInvalidParameter;
    entry->port->setFlowControl(mode == 1 ? QSerialPort::HardwareControl
                                          : QSerialPort::NoFlowControl);
    return 0;
}

int FlushInQ(SerialPorts& com, int port)
{
    ComPort* entry = OpenPort(com, port);
    if (!entry)
        return kComPortNotOpen;
    entry->port->clear(QSerialPort::Input);
    return 0;
}

int FlushOutQ(SerialPorts& com, int port)
{
    ComPort* entry = OpenPort(com, port);
    if (!entry)
        return kComPortNotOpen;
    entry->port->clear(QSerialPort::Output);
    return 0;
}

int ComWrt(SerialPorts& com, int port, const std::uint8_t* bytes, int count)
{
    ComPort* entry = OpenPort(com, port);
    if (!entry)
        return kComPortNotOpen;
    // A zero or negative count writes nothing and returns 0.
    if (count <= 0)
        return 0;
    QSerialPort* serial = entry->port.get();
    // The output queue is bounded: wait for room at most the port's time-out.
    if (serial->bytesToWrite() + count > entry->outputQueueSize) {
        // Worked: with a bound of 1024 and 1000 bytes pending, a 30-byte write first waits up to
        // readTimeoutMs for the queue to drain.
        serial->waitForBytesWritten(entry->readTimeoutMs);
        // Looked up again because the error handler may have closed the device during the wait.
        entry = OpenPort(com, port);
        if (!entry)
            return kComPortNotOpen;
        if (serial->bytesToWrite() + count > entry->outputQueueSize) {
            // Still no room after the wait: the overrun bit is kept for GetComStat and nothing is
            // written.
            entry->errorBits |= kComErrOverrun;
            return kComTimeout;
        }
    }
    const qint64 written = serial->write(reinterpret_cast<const char*>(bytes), count);
    if (written < 0)
        return kComIoError;
    // The return is the count Qt accepted, not a count confirmed as sent.
    serial->flush();
    return static_cast<int>(written);
}

int ComRd(SerialPorts& com, int port, std::span<std::uint8_t> dest, int count)
{
    ComPort* entry = OpenPort(com, port);
    if (!entry)
        return kComPortNotOpen;
    // At most count bytes and never past dest; a negative count reads nothing. Example: a count of
    // 50 into a 32-byte span reads up to 32.
    const qint64 wanted = std::min<qint64>(std::max(count, 0), static_cast<qint64>(dest.size()));
    QSerialPort* serial = entry->port.get();
    const int timeoutMs = entry->readTimeoutMs;
    QElapsedTimer clock;
    clock.start();
    qint64 got = 0;
    // Takes what is buffered, then waits for more only for what is left of one time-out measured
    // from the start of the call. The result is the byte count got, which may be short, and not an
    // error code.
    while (got < wanted) {
        const qint64 n = serial->read(reinterpret_cast<char*>(dest.data()) + got, wanted - got);
        // A Qt read error ends the loop; the bytes already got are still returned.
        if (n < 0)
            break;
        got += n;
        if (got >= wanted)
            break;
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !OpenPort(com, port))
            break;
        serial->waitForReadyRead(static_cast<int>(left));
        if (!OpenPort(com, port)) // closed by a device error while waiting
            break;
    }
    return static_cast<int>(got);
}

int GetInQLen(SerialPorts& com, int port)
{
    ComPort* entry = OpenPort(com, port);
    if (!entry)
        return kComPortNotOpen;
    // Take in what the device already holds, without waiting, so that the
    // count is current even where no events were processed since it arrived.
    entry->port->waitForReadyRead(0);
    entry = OpenPort(com, port);
    if (!entry)
        return kComPortNotOpen;
    // Capped at the largest int so that a huge count fits the return type.
    return static_cast<int>(std::min<qint64>(entry->port->bytesAvailable(), 0x7fffffff));
}

int GetComStat(SerialPorts& com, int port)
{
    auto& ports = Ports(com);
    auto it = ports.find(port);
    if (it == ports.end())
        return kComPortNotOpen;
    // Reading the bits clears them, so each error shows up in one GetComStat only.
    const int bits = it->second.errorBits;
    it->second.errorBits = 0;
    // Example: a port closed by a device loss returns its bits once; the next call finds the bits
    // at 0 and the device closed, so it returns kComPortNotOpen. An open port with no errors
    // returns 0.
    if (bits == 0 && !(it->second.port && it->second.port->isOpen()))
        return kComPortNotOpen;
    return bits;
}
