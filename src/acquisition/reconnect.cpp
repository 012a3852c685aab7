#include "acquisition/reconnect.h"

#include "acquisition/acquisition.h"
#include "acquisition/session.h"
#include "core/frame/frame.h"
#include "core/runtime/runtime.h"
#include "link/exchange.h"
#include "link/link_state.h"
#include "link/ports/serial_port.h"
#include "link/slot_transport.h"
#include "link/transport.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kTickMs = 200;
// A TCP sensor whose try failed at once is tried again after at most this
// long (seconds); a try failed at once when it held the cycle for less than
// kQuickTry (real seconds).
constexpr double kLongestTcpWait = 2.0;
constexpr double kQuickTry = 0.5;
// What a lost link shows; the same text as a TCP conversation that ended.
constexpr const char* kDisconnectedText = "Sensor is Disconnected";

bool ValidSlot(int slot)
{
    return slot >= 1 && slot < kLinkSlots;
}

// Closes the slot's own link after a failed try; a COM port that another
// active slot shares stays open.
void CloseSlotLink(LinkState& links, int slot)
{
    SlotLink& link = SlotOf(links, slot);
    if (link.protocol == kProtocolTcp) {
        DisconnectSlot(links, slot);
        return;
    }
    for (int s = 1; s < kLinkSlots; ++s) {
        const SlotLink& other = SlotOf(links, s);
        if (s != slot && other.active == 1 && other.protocol == kProtocolRs232 &&
            other.comPort == link.comPort)
            return;
    }
    CloseCom(links.serial, link.comPort);
}

} // namespace

SlotReconnector::SlotReconnector(AcquisitionSession& session) : session_(session) {}

SlotReconnector::~SlotReconnector()
{
    delete timer_;
}

void SlotReconnector::watch(int slot)
{
    if (!ValidSlot(slot))
        return;
    session_.slot(slot).active = 0;
    Watch& w = slots_[static_cast<std::size_t>(slot)];
    w.on = true;
    w.wait = kFirstWait;
    w.due = session_.clock().seconds() + kFirstWait;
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
        SlotLink& link = session_.slot(s);
        if (link.active == 1 && link.protocol == kProtocolRs232 &&
            GetInQLen(session_.links().serial, link.comPort) < 0) {
            link.active = 0;
            if (retrying_)
                watch(s);
            session_.sinks().publishLinkEvent(s, LinkEventKind::Lost, kDisconnectedText);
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
    if (retrying_ && event.kind == LinkEventKind::Lost && session_.run().runFlag == 1 &&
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
    if (session_.run().runFlag == 1)
        noteLostSerialDevices();
    for (int s = 1; s < kLinkSlots; ++s) {
        Watch& w = slots_[static_cast<std::size_t>(s)];
        // No try while the run is paused: a stream started now would run
        // while the others are paused, and the continue request, which
        // toggles, would then pause it.
        if (!w.on || session_.clock().seconds() < w.due || session_.run().runFlag != 1 ||
            session_.run().pauseFlag == 1)
            continue;
        // How long the try held the cycle, in real time whatever the
        // session's clock: that is what a try costs the other sensors.
        QElapsedTimer held;
        held.start();
        const bool connected = tryToConnect(s);
        const bool quick = static_cast<double>(held.elapsed()) < kQuickTry * 1000.0;
        if (!w.on) // forgotten while the try waited
            continue;
        if (connected) {
            w = Watch{};
        } else {
            w.wait = std::min(w.wait * 2.0, kLongestWait);
            // A due try waits for the next tick: a TCP sensor's is due one
            // tick early, so that its tries come at most kLongestTcpWait apart.
            double early = 0.0;
            if (quick && session_.slot(s).protocol == kProtocolTcp) {
                w.wait = std::min(w.wait, kLongestTcpWait);
                early = kTickMs / 1000.0;
            }
            w.due = session_.clock().seconds() + w.wait - early;
        }
        if (report_)
            report_(s, connected, connected ? 0.0 : w.wait);
    }
    trying_ = false;
}

bool SlotReconnector::tryToConnect(int slot)
{
    LinkState& links = session_.links();
    const RequestBytes request = links.request;
    const int currentSlot = links.currentSlot;
    SlotLink& link = SlotOf(links, slot);
    const SlotTransport* transport = TransportOf(links, slot);

    bool connected = false;
    std::string checkText;
    if (transport != nullptr) {
        links.currentSlot = slot;
        transport->open(links);
        connected = links.lastLinkStatus >= 0 && CheckSensor(links) == 1;
        checkText = links.exchange.checkText;
        if (connected && session_.run().recordMode == kRecordModeStream) {
            BuildRequest(links.request, kCommandStream, 0, 1, 0);
            connected = ExchangeRequest(links, kRequestHeaderBytes) == 1;
            AfterStreamStart(links, slot, connected);
        }
    }
    if (connected && session_.run().runFlag == 1) {
        // The next pass starts from a clean slot: the check reply is not a
        // reading. A stream keeps what came behind its start reply.
        if (session_.run().recordMode != kRecordModeStream)
            DiscardSlotInput(links, slot);
        link.active = 1;
        session_.sinks().publishLinkEvent(slot, LinkEventKind::Connected, checkText);
    } else {
        connected = false;
        link.active = 0;
        CloseSlotLink(links, slot);
    }

    links.request = request;
    links.currentSlot = currentSlot;
    return connected;
}
