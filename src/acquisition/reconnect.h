// Brings sensors back into a running recording: a slot that could not be
// connected at the start, or whose link was lost under the run, is tried again
// and again, first after 1 s, then after twice the last wait, at most 30 s. A
// TCP sensor whose try failed at once (its server refused the connection) is
// tried again at least every 2 s: such a try costs the cycle nothing, and a
// sensor that restarts is taken again soon after it listens. A try that held
// the cycle (a connect or a check reply waited for until its time-out) keeps
// the growing wait, so that a sensor that does not answer holds the run only
// now and then.
// A try opens the slot's link, sends the check request and, in a stream run,
// starts the slot's stream; a slot that answers takes part in the run again
// from the cycle's next pass.
//
// A serial slot whose device disappears under the run (an adapter pulled; the
// port is then closed) is reported as lost, as a closed TCP conversation is,
// and tried again the same way: a stable device name (/dev/serial/by-id/...)
// finds the adapter again when it comes back.
//
// While the run is paused no slot is tried; a try that fell due waits for
// the continue.
//
// A try runs inside the cycle's event processing, as the Pause and Continue
// commands do: it keeps the request buffer and the current slot as it found
// them. While a sensor that is there but silent is waited for (the exchange's
// 3 s), the cycle holds; a refused TCP connection or a missing serial device
// fails at once.
#pragma once

#include "core/readings/reading_sinks.h"

#include <array>
#include <functional>

class AcquisitionSession;
class QTimer;

class SlotReconnector final : public ReadingSink {
public:
    static constexpr double kFirstWait = 1.0; // seconds
    static constexpr double kLongestWait = 30.0;

    // What a try gave: the slot, whether the sensor answered and, if not,
    // the wait before the next try.
    using Report = std::function<void(int slot, bool connected, double nextWait)>;

    // Tries the slots of the session; its clock times the waits.
    explicit SlotReconnector(AcquisitionSession& session);
    ~SlotReconnector() override;
    SlotReconnector(const SlotReconnector&) = delete;
    SlotReconnector& operator=(const SlotReconnector&) = delete;

    void setReport(Report report) { report_ = std::move(report); }
    // With retrying off (the window's "Reconnect lost sensors" setting), a
    // lost link is only reported: a serial device that disappears is still
    // noticed and published as lost, but no slot is tried again.
    void setRetrying(bool on) { retrying_ = on; }
    bool retrying() const { return retrying_; }
    // Starts trying the slot (1 to 8), first after kFirstWait. The slot is
    // left out of the run (its active flag 0) until its sensor answers.
    void watch(int slot);
    // Stops every try (the end of a run).
    void forgetAll();
    bool watching(int slot) const;
    // Tries every slot whose wait is over (the reconnector's timer calls it
    // every 200 ms while a cycle runs).
    void tick();

    // A lost link is tried again; serial devices are watched from the start
    // of a cycle; the end of a cycle stops every try.
    void takeReading(const Reading&) override {}
    void takeLinkEvent(const LinkEvent& event) override;
    void cycleStarts() override;
    void catchUp(bool final) override;

private:
    void startTimer();
    void noteLostSerialDevices();
    bool tryToConnect(int slot);

    struct Watch {
        bool on = false;
        double due = 0.0;
        double wait = kFirstWait;
    };
    AcquisitionSession& session_;
    std::array<Watch, 9> slots_{};
    QTimer* timer_ = nullptr; // made on first use, on the program's thread
    bool trying_ = false;
    bool retrying_ = true;
    Report report_;
};
