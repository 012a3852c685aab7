// Helpers of the link tests: a clean link state, a program directory of the
// test's own with a ComPorts.cfg, slots set up for a simulated sensor, and
// waiting while events are processed.
#pragma once

#include "link/link_state.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>

// Closes every port and conversation and puts the link, exchange and run
// state back to their start-up values.
void ResetLinks();

// A temporary program directory whose ComPorts.cfg maps COM numbers to devices.
class ComPortsDir {
public:
    ComPortsDir(); // becomes the program directory
    ~ComPortsDir();
    ComPortsDir(const ComPortsDir&) = delete;
    ComPortsDir& operator=(const ComPortsDir&) = delete;

    void map(int comPort, const QString& devicePath); // rewrites ComPorts.cfg
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    std::string previous_;
};

// The slot's connection set: TCP to 127.0.0.1 (or host) at port, or RS-232 on
// comPort. The slot becomes active.
void SetTcpSlot(int slot, int port, const std::string& host = "127.0.0.1");
void SetSerialSlot(int slot, int comPort, int baudRateIndex = 4);

// Current slot := slot, then OpenTcpLink or OpenSerialLink by the slot's
// protocol. The last link status.
int OpenSlot(int slot);

// Processes events until the condition holds or timeoutMs passed; the condition.
bool ProcessEventsUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// Processes events for the given time.
void ProcessEventsFor(int milliseconds);

// Word i of the payload of the last exchange's reply (ExchangeState::reply).
std::int16_t PayloadWord(int i);
