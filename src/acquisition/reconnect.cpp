#include "acquisition/reconnect.h"

#include "acquisition/acquisition.h"
#include "acquisition/run_state.h"
#include "core/frame/frame.h"
#include "core/runtime/runtime.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/ports/serial_port.h"
#include "link/slot_transport.h"
#include "link/transport.h"

#include <QTimer>

#include <algorithm>

namespace {

constexpr int kTickMs = 200;
// What a lost link shows; the same text as a TCP conversation that ended.
constexpr const char* kDisconnectedText = "Sensor is Disconnected";

bool ValidSlot(int slot)
{
    return slot >= 1 && slot < kLinkSlots;
}

// Closes the slot's own link after a failed try; a COM port that another
// active slot shares stays open.
void CloseSlotLink(int slot)
{
    SlotLink& link = SlotOf(slot);
    if (link.protocol == kProtocolTcp) {
        DisconnectSlot(slot);
        return;
    }
    for (int s = 1; s < kLinkSlots; ++s) {
        const SlotLink& other = SlotOf(s);
        if (s != slot && other.active == 1 && other.protocol == kProtocolRs232 &&
            other.comPort == link.comPort)
            return;
    }
    CloseCom(link.comPort);
}

} // namespace

SlotReconnector::SlotReconnector() = default;

SlotReconnector::~SlotReconnector()
{
    delete timer_;
}

void SlotReconnector::watch(int slot)
{
    if (!ValidSlot(slot))
        return;
    SlotOf(slot).active = 0;
    Watch& w = slots_[static_cast<std::size_t>(slot)];
    w.on = true;
    w.wait = kFirstWait;
    w.due = Timer() + kFirstWait;
    startTimer();
}

void SlotReconnector::startTimer()
{
    if (timer_ == nullptr) {
        timer_ = new QTimer;
        QObject::connect(timer_, &QTimer::timeout, [this] { tick(); });
    }
    if (!timer_->isActive())
        timer_->start(kTickMs);
}

void SlotReconnector::cycleStarts()
{
    startTimer();
}

void SlotReconnector::noteLostSerialDevices()
{
    for (int s = 1; s < kLinkSlots; ++s) {
        SlotLink& link = SlotOf(s);
        if (link.active == 1 && link.protocol == kProtocolRs232 && GetInQLen(link.comPort) < 0) {
            link.active = 0;
            if (retrying_)
                watch(s);
            PublishLinkEvent(s, LinkEventKind::Lost, kDisconnectedText);
        }
    }
}

void SlotReconnector::forgetAll()
{
    slots_ = {};
    if (timer_ != nullptr)
        timer_->stop();
}

bool SlotReconnector::watching(int slot) const
{
    return ValidSlot(slot) && slots_[static_cast<std::size_t>(slot)].on;
}

void SlotReconnector::takeLinkEvent(const LinkEvent& event)
{
    // A link lost again during a try keeps the wait it has.
    if (retrying_ && event.kind == LinkEventKind::Lost && TheRunState().runFlag == 1 &&
        !watching(event.slot))
        watch(event.slot);
}

void SlotReconnector::catchUp(bool final)
{
    if (final)
        forgetAll();
}

void SlotReconnector::tick()
{
    // A try processes events while it waits: the timer must not start a second.
    if (trying_)
        return;
    trying_ = true;
    if (TheRunState().runFlag == 1)
        noteLostSerialDevices();
    for (int s = 1; s < kLinkSlots; ++s) {
        Watch& w = slots_[static_cast<std::size_t>(s)];
        // No try while the run is paused: a stream started now would run
        // while the others are paused, and the continue request, which
        // toggles, would then pause it.
        if (!w.on || Timer() < w.due || TheRunState().runFlag != 1 || TheRunState().pauseFlag == 1)
            continue;
        const bool connected = tryToConnect(s);
        if (!w.on) // forgotten while the try waited
            continue;
        if (connected) {
            w = Watch{};
        } else {
            w.wait = std::min(w.wait * 2.0, kLongestWait);
            w.due = Timer() + w.wait;
        }
        if (report_)
            report_(s, connected, connected ? 0.0 : w.wait);
    }
    trying_ = false;
}

bool SlotReconnector::tryToConnect(int slot)
{
    const auto request = RequestBuffer();
    const int currentSlot = Links().currentSlot;
    SlotLink& link = SlotOf(slot);
    SlotTransport* transport = TransportOf(slot);

    bool connected = false;
    std::string checkText;
    if (transport != nullptr) {
        Links().currentSlot = slot;
        transport->open();
        connected = Links().lastLinkStatus >= 0 && CheckSensor() == 1;
        checkText = TheExchangeState().checkText;
        if (connected && TheRunState().recordMode == kRecordModeStream) {
            BuildRequest(kCommandStream, 0, 1, 0);
            connected = ExchangeRequest(kRequestHeaderBytes) == 1;
            transport->afterStreamStart(slot, connected);
        }
    }
    if (connected && TheRunState().runFlag == 1) {
        // The next pass starts from a clean slot: the check reply is not a reading.
        link.headerReceived = 0;
        if (TheRunState().recordMode == kRecordModeStream) {
            link.payloadReceived = 1; // the next pass looks for a header
        } else {
            link.payloadReceived = 0;
            transport->discardInput(slot);
        }
        link.active = 1;
        PublishLinkEvent(slot, LinkEventKind::Connected, checkText);
    } else {
        connected = false;
        link.active = 0;
        CloseSlotLink(slot);
    }

    RequestBuffer() = request;
    Links().currentSlot = currentSlot;
    return connected;
}
