// Readings and link events, and the sinks they flow to.
//
// The acquisition cycle of a session hands every accepted reading and every
// link event to each sink attached to the session's sink list, in the order
// of attachment, on the thread that runs the session. The output file
// writer and the value displays are sinks; a trend view, an event log, a
// publisher or a recorder without a display attach their own without
// touching the cycle. A sink must not wait: it runs inside the cycle.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class Clock;

inline constexpr int kReadingValueCount = 16;

// One accepted reply of a sensor slot.
struct Reading {
    int slot = 0;                                          // 1 to 8
    std::array<std::int16_t, kReadingValueCount> values{}; // [0] = DATA1
    std::chrono::system_clock::time_point time;            // when it was accepted
    std::uint64_t sequence = 0; // 1, 2, ... per slot within a run: the slot's sample count
};

enum class LinkEventKind {
    Connected,        // the sensor answered its check at the start of a run
    Lost,             // the link ended under the run (server closed, device gone)
    ReplyMissed,      // a polling pass ended without a good reply of the slot
    BadHeader,        // a reply or stream frame header was refused
    BadPayload,       // a payload checksum did not match
    StreamNotStarted, // the sensor did not answer the stream start
    FileError,        // the slot's output file stopped taking rows (rows wait in memory),
                      // or the memory bound began to drop rows
    FileResumed,      // the slot's output file takes rows again; the waiting rows are written
    FileReplaced,     // the slot's output file is no longer the file at its path (renamed,
                      // removed, replaced) or was emptied: rows go on in the file at the path,
                      // and a new or empty one begins with the run's header
};

struct LinkEvent {
    int slot = 0; // 1 to 8; 0 = the connection under test
    LinkEventKind kind = LinkEventKind::Connected;
    std::string detail; // what the operator is told, where the event has a text
    std::chrono::system_clock::time_point time;
};

class ReadingSink {
public:
    virtual ~ReadingSink() = default;
    virtual void takeReading(const Reading& reading) = 0;
    virtual void takeLinkEvent(const LinkEvent& /*event*/) {}
    // A cycle begins: what a sink kept of an earlier cycle is stale.
    virtual void cycleStarts() {}
    // Called before the cycle turns to events (after a polling pass; in a
    // stream after at most 64 passes, or when the buffers run dry) and while
    // it waits; a sink that shows readings at screen rate catches up here.
    // final: the cycle ends.
    virtual void catchUp(bool /*final*/) {}
};

// The sinks of one session. A sink is attached once however often it is
// attached; it stays attached until detached. Sinks are not owned. At most
// kMaxSinks at once.
class SinkList {
public:
    static constexpr std::size_t kMaxSinks = 16;

    // The clock stamps link events.
    explicit SinkList(const Clock& clock);

    // False when the sink could not be attached (the list is full).
    bool attach(ReadingSink& sink);
    void detach(ReadingSink& sink);
    void detachAll();
    bool attached(const ReadingSink& sink) const;
    bool empty() const { return sinks_.empty(); }

    void publishReading(const Reading& reading);
    void publishLinkEvent(int slot, LinkEventKind kind, std::string detail = {});
    void start();
    void catchUp(bool final);

private:
    template <typename Call> void forEach(Call call);

    const Clock* clock_;
    std::vector<ReadingSink*> sinks_;
    std::uint64_t changes_ = 0; // counts the changes to the list
};
