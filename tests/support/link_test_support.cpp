/*
 * Sets up slots for link tests, opens them, waits while events are processed, and reads the last
 * reply, all through the shared Links() state. ComPortsDir makes a temporary directory the program
 * directory for its lifetime, so a ComPorts.cfg written by map lies there while it lives. A slot
 * is set with SetTcpSlot or SetSerialSlot before OpenSlot opens it.
 */
#include "support/link_test_support.h"

#include "acquisition/run_state.h"
#include "core/ini/ini_store.h"
#include "link/exchange.h"
#include "link/ports/serial_port.h"
#include "link/ports/tcp_client.h"
#include "link/transport.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QDeadlineTimer>
#include <QDir>

#include <gtest/gtest.h>

void ResetLinks()
{
    ResetLinkState(Links());
    TheRunState() = RunState{};
}

// The old directory is taken in the initializer list before the switch, so the destructor can put
// it back.
ComPortsDir::ComPortsDir() : previous_(ProgramDirectory())
{
    SetProgramDirectory(dir_.path().toStdString());
}

ComPortsDir::~ComPortsDir()
{
    SetProgramDirectory(previous_);
}

void ComPortsDir::map(int comPort, const QString& devicePath)
{
    IniText store = Ini_New(0);
    const std::string file = QDir(dir_.path()).filePath("ComPorts.cfg").toStdString();
    // Existing mappings are read first and kept; each call adds or replaces one key, e.g. map(22,
    // path) sets COM22 under "COM PORTS".
    Ini_ReadFromFile(store, file);
    Ini_PutString(store, "COM PORTS", "COM" + std::to_string(comPort), devicePath.toStdString());
    ASSERT_EQ(Ini_WriteToFile(store, file), kIniOk);
    Ini_Dispose(store);
}

void SetTcpSlot(int slot, int port, const std::string& host)
{
    SlotLink& link = SlotOf(slot);
    link.active = 1;
    link.protocol = kProtocolTcp;
    link.ipAddress = host;
    link.portNumber = port;
}

void SetSerialSlot(int slot, int comPort, int baudRateIndex)
{
    SlotLink& link = SlotOf(slot);
    link.active = 1;
    link.protocol = kProtocolRs232;
    link.comPort = static_cast<std::uint16_t>(comPort);
    link.baudRateIndex = static_cast<std::uint16_t>(baudRateIndex);
}

int OpenSlot(int slot)
{
    // The open calls receive only Links(), so the current slot must be set before them.
    Links().currentSlot = slot;
    if (SlotOf(slot).protocol == kProtocolTcp)
        OpenTcpLink(Links());
    else
        OpenSerialLink(Links());
    return Links().lastLinkStatus;
}

bool ProcessEventsUntil(const std::function<bool()>& condition, int timeoutMs)
{
    // The condition is checked before the deadline, so a condition that already holds returns true
    // even with timeout 0; false comes only after expiry.
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        ProcessSystemEvents();
    }
    return true;
}

void ProcessEventsFor(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        ProcessSystemEvents();
}

std::int16_t PayloadWord(int i)
{
    const auto& buffer = Links().exchange.reply;
    // Word i lies 2*i bytes past the frame header, low byte first: bytes 0x34, 0x12 give 0x1234.
    const auto at = static_cast<std::size_t>(kFrameHeaderSize + 2 * i);
    return static_cast<std::int16_t>(buffer[at] | (buffer[at + 1] << 8));
}
