// Opening and closing the slots' serial ports and TCP conversations, sending
// the request buffer to every active sensor, and the slot TCP callbacks that
// push arriving bytes into the slots' frame assemblers. Every operation acts on the given link
// state. A lost TCP conversation of slots 1..8 is published as a link event
// (core/readings/reading_sinks.h).
#pragma once

#include "link/ports/tcp_client.h"

#include <cstdint>

struct LinkState;

inline constexpr int kTcpTimeoutMs = 3000;        // connect, write and read
inline constexpr double kSerialReadTimeout = 2.0; // seconds, set on every open port
inline constexpr int kSerialQueueSize = 1024;
inline constexpr int kRequestHeaderBytes = 8;

// Baud rate of a baud rate index: 0..4 = 9600, 19200, 38400, 57600, 115200;
// any other index 115200.
long BaudRateForIndex(int index);

// Opens the current slot's COM port (closing it first) at the slot's baud rate:
// 8 data bits, no parity, 1 stop bit, no handshake, 2 s read time-out. Sets the
// last link status and, on failure, the link error text.
void OpenSerialLink(LinkState& links);
// Connects the current slot to its server (3 s at most, busy cursor meanwhile).
// Slot 0 first disconnects every connected slot, slots 1..8 only themselves.
// Sets the last link status, the connected flag and, on failure, the link
// error text and clears the slot active flag.
void OpenTcpLink(LinkState& links);
// Sends the 8 header bytes of the request buffer to every active slot 1..8
// through its transport (slot_transport.h). What the slots have received so
// far is dropped first: the replies that follow answer this request.
void BroadcastRequest(LinkState& links);
// The same, keeping what the slots have received: the frames of a running
// stream that arrived before the request (whole, or the start of one) stay
// in the slots' assemblers and input queues for the cycle to take.
void BroadcastRequestKeepingInput(LinkState& links);
// Closes the slot's TCP conversation if it is connected.
void DisconnectSlot(LinkState& links, int slot);
// Closes every slot's TCP conversation and every slot's COM port.
void CloseSlotLinks(LinkState& links);

// The slot TCP callback of a slot 0..8; its callback data is the LinkState.
TcpCallbackPtr SlotTcpCallback(int slot);
// What the slot TCP callback does with an event.
void HandleSlotTcpEvent(LinkState& links, int slot, std::uint32_t handle, int event);

// Reads what the slot's conversation already holds (arrived, not yet taken)
// into the free room of the slot's assembler, as the data-ready callback would.
void TakeWaitingTcpBytes(LinkState& links, int slot);
// While held, bytes arriving for the TCP slots do not wake the event loop;
// they are taken after the release (HoldTCPDataReady).
void HoldSlotDataReady(LinkState& links, bool hold);
