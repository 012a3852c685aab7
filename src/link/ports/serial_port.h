// Serial ports, known by their COM port number. Each set of links has its
// own SerialPorts; within it, one open port per number, shared by whichever
// slot names it: CloseCom(n) closes port n whoever opened it. Operations return 0 or a count on
// success and a negative status code (SerialStatus) on failure; they never throw.
#pragma once

#include "link/ports/com_port_paths.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// Status codes of the serial operations. The link layer turns them into the
// operator's texts; see platform_errors.cpp for how Qt's failures map here.
enum SerialStatus : int {
    kComUnknownSystemError = -1,
    kComInvalidPortNumber = -2,
    kComPortNotOpen = -3,
    kComIoError = -4,
    kComNoSerialPortFound = -6,
    kComCannotOpenPort = -7,
    kComInvalidParameter = -9, // parity, data bits, stop bits or queue size out of range
    kComInvalidBaudRate = -14,
    kComTimeout = -99,
};

// Error bits that GetComStat reports (accumulated since its last call).
enum SerialErrorBits : int {
    kComErrRead = 0x01,       // a read from the device failed
    kComErrWrite = 0x02,      // a write to the device failed
    kComErrDeviceLost = 0x04, // the device or its far end disappeared; the port was closed
    kComErrOverrun = 0x08,    // bytes were discarded because the output queue was full
};

// The open ports of one set of links; closes them when it goes.
class SerialPorts {
public:
    SerialPorts();
    ~SerialPorts();
    SerialPorts(const SerialPorts&) = delete;
    SerialPorts& operator=(const SerialPorts&) = delete;

    struct Table;
    Table& table() { return *table_; }
    // How the COM port numbers of these ports map to devices.
    ComPortTable& comPorts() { return comPorts_; }

private:
    std::unique_ptr<Table> table_;
    ComPortTable comPorts_;
};

// Parity: 0 none, 1 odd, 2 even, 3 mark, 4 space. Data bits 5 to 8, stop bits
// 1 or 2. An empty device name opens the device that the port number resolves
// to (ComPortTable::devicePath). The input queue bounds the bytes held for reading.
// A port that is already open is closed first.
int OpenComConfig(SerialPorts& com, int port, const std::string& deviceName, long baudRate,
                  int parity, int dataBits, int stopBits, int inputQueueSize, int outputQueueSize);
int CloseCom(SerialPorts& com, int port);
// Every later ComRd on the port returns after at most this many seconds.
int SetComTime(SerialPorts& com, int port, double seconds);
// 0: no handshake; 1: RTS/CTS hardware handshake.
int SetCTSMode(SerialPorts& com, int port, int mode);
int FlushInQ(SerialPorts& com, int port);
int FlushOutQ(SerialPorts& com, int port);
// Queues count bytes for sending; the number of bytes queued.
int ComWrt(SerialPorts& com, int port, const std::uint8_t* bytes, int count);
// Reads count bytes (at most dest.size()) into dest, waiting at most the port's
// time-out; the number of bytes read, fewer after a time-out.
int ComRd(SerialPorts& com, int port, std::span<std::uint8_t> dest, int count);
// Bytes received and waiting to be read.
int GetInQLen(SerialPorts& com, int port);
// Error bits (SerialErrorBits) since the last call, then cleared; 0 = no error.
int GetComStat(SerialPorts& com, int port);

// Closes every open port (test isolation and shutdown).
void CloseAllComPorts(SerialPorts& com);
