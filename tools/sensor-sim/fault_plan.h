// Fault injection of one simulated sensor: which faults are on, and how each
// outgoing frame is changed, held back, cut into pieces or delayed by them.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

enum class FaultKind {
    Silence,    // the frame is never sent
    BadHeader,  // header checksum byte wrong
    BadPayload, // payload checksum byte wrong (header checksum made to match)
    BadSync,    // sync byte wrong (header checksum made to match)
    Oversize,   // header announces ARG payload bytes (header checksum made to match)
    Garbage,    // ARG garbage bytes written before the frame
    Glue,       // ARG frames held back and written in one write
    Split,      // frame written in pieces of ARG bytes, ARG2 ms apart
    Delay,      // ARG ms of delay before the frame
    Disconnect, // link closed once ARG frames went out on it
};
inline constexpr int kFaultKindCount = 10;

// Which frames a fault looks at.
enum class FrameFilter { Any, Data, Command };

struct FaultSpec {
    FaultKind kind = FaultKind::Silence;
    int arg = 0;
    int arg2 = 0;
    int every = 1; // applies to every Nth frame that passes the filter
    FrameFilter filter = FrameFilter::Any;
    std::uint8_t command = 0; // with FrameFilter::Command: replies to this command

    QString toString() const;
};

// Parses NAME[:ARG[,ARG2]][@EVERY][/FRAMES]; returns an error text or "".
QString ParseFaultSpec(const QString& text, FaultSpec& out);
std::optional<FaultKind> FaultKindFromName(const QString& name);
QString FaultKindName(FaultKind kind);

// What an outgoing frame is, for the frame filters.
struct FrameTag {
    std::uint8_t command = 0;
    bool data = false; // a streamed data frame rather than a reply
};

// A piece of output: bytes written in one write after a delay, completing
// `frames` frames when written.
struct OutChunk {
    QByteArray bytes;
    int delayMs = 0;
    int frames = 0;
};

class FaultPlan {
public:
    void set(const FaultSpec& spec); // replaces a fault of the same kind
    void clear(FaultKind kind);
    void clearAll();
    std::vector<FaultSpec> active() const;

    // Frames after which the link is closed (0: never).
    int disconnectAfter() const;

    // Turns one frame into the chunks to write; faulted tells whether any
    // fault changed, dropped or held back the frame.
    std::vector<OutChunk> shape(QByteArray frame, const FrameTag& tag, bool& faulted);

    // Frames held back for gluing, as one chunk (empty when none).
    std::vector<OutChunk> takeHeld();
    void dropHeld();

private:
    struct Slot {
        std::optional<FaultSpec> spec;
        long long seen = 0;
    };
    bool selects(FaultKind kind, const FrameTag& tag);
    const FaultSpec* get(FaultKind kind) const;

    std::array<Slot, kFaultKindCount> slots_;
    QByteArray held_;
    int heldFrames_ = 0;
};
