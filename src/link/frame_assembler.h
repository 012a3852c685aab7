// Framing of a slot's received bytes, apart from the link that brings them.
//
// A FrameAssembler holds the bytes a slot has received but not yet taken (at
// most kFrameBufferSize: a header and the largest payload) and takes them off
// one step at a time: a reply header, then the payload it announced. Each
// step says what happened; a refused header or payload takes off exactly the
// bytes the slot's link drops (FramePolicy). It owns no port, no socket and
// no global state, so the same bytes give the same steps in a test, a fuzz
// run and a real link.
//
// How a link feeds it:
// - TCP pushes. The data-ready handler reads into space() (at most the room
//   left) and commit()s what it read, or hands what it has to append(). Bytes
//   that find no room wait on the conversation; a full assembler always has a
//   step to take, after which there is room again. A step can run when
//   needed() is 0; count() is the slot's receive count, the header included.
// - RS-232 pulls. A step can run once the port's input queue holds needed()
//   bytes: exactly that many are read into space() and committed, then next()
//   is called. Only what the step takes leaves the queue, so the frames behind
//   it stay queued for the next steps; the start of a frame found inside a
//   refused stream header is held here (count()) and taken before the queue.
//
// The receive steps map onto next(): the header step calls it while
// awaitingPayload() is false, the payload step while it is true.
// HeaderAccepted carries the reply header; FrameAccepted the payload, whose
// readings DataValuesOf gives; refusals are link events (LinkEventOf). A
// header announcing no payload is followed by a payload step that needs no
// bytes and is accepted without looking at the payload checksum: a reading of
// zeros in a stream; a polling pass takes no reading from it and may skip that
// step. Before a request goes out the link calls reset(); after the stream
// start exchange, afterStreamStart().
//
// Cost per frame: one header checksum, one payload checksum, no allocation.
// Bytes are moved to the front of the buffer only when space() or append()
// needs the room, and then only those of a frame not yet complete.
#pragma once

#include "core/frame/frame.h"
#include "core/readings/reading_sinks.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

inline constexpr int kFrameBufferSize = kFrameHeaderSize + kPayloadAreaSize; // 1024

enum class FrameLink {
    Serial, // RS-232: bytes pulled from the port's input queue
    Tcp,    // bytes pushed as the conversation delivers them
};

enum class FrameCycle {
    Poll,   // one reply per request; the link is emptied before each request
    Stream, // frames follow each other until the stream stops
};

// Where the two links differ is what a refused header (bad sync byte, bad
// checksum or an oversize payload length) drops:
// - TCP: the bytes up to the next sync byte among all the bytes held, or all
//   of them when none follows.
// - RS-232 in a stream: the bytes up to the next sync byte inside the refused
//   8-byte header (the bytes from it on start the next header), or the 8
//   header bytes when the header holds no other sync byte.
// - RS-232 in a polling pass: the 8 header bytes.
// A refused payload drops the whole frame (header and announced payload) on
// either link.
struct FramePolicy {
    FrameLink link = FrameLink::Tcp;
    FrameCycle cycle = FrameCycle::Poll;
};

enum class FrameStepKind {
    NeedBytes,      // the next step's bytes are not all there; nothing changed
    HeaderAccepted, // a good header; its payload step comes next
    HeaderRefused,  // bad sync byte or header checksum
    Oversize,       // a good header announcing more than kPayloadAreaSize bytes
    FrameAccepted,  // the announced payload, its checksum matching (or empty)
    PayloadRefused, // the payload checksum did not match
};

struct FrameStep {
    FrameStepKind kind = FrameStepKind::NeedBytes;
    // HeaderAccepted, FrameAccepted, PayloadRefused: the frame's header.
    ReplyHeader header;
    // The bytes the step looked at: the 8 header bytes of a header step, the
    // header and payload of a payload step; empty for NeedBytes. They stay
    // valid until the assembler is next called (its const members aside).
    std::span<const std::uint8_t> frame;
    // Bytes a refusal took off (a header step's refusal: at least 1).
    int discarded = 0;

    std::span<const std::uint8_t> payload() const
    {
        return frame.size() > static_cast<std::size_t>(kFrameHeaderSize)
                   ? frame.subspan(static_cast<std::size_t>(kFrameHeaderSize))
                   : std::span<const std::uint8_t>{};
    }
};

// DATA1 to DATA16 of a payload: word i is bytes 2i (low) and 2i + 1 (high),
// signed; words the payload does not hold whole are 0.
std::array<std::int16_t, kReadingValueCount> DataValuesOf(std::span<const std::uint8_t> payload);

// The link event a step is: BadHeader for a refused or oversize header,
// BadPayload for a refused payload; none for the others.
std::optional<LinkEventKind> LinkEventOf(FrameStepKind kind);

class FrameAssembler {
public:
    explicit FrameAssembler(FramePolicy policy = {}) : policy_(policy) {}

    FramePolicy policy() const { return policy_; }
    // The bytes held are kept; later refusals follow the new policy.
    void setPolicy(FramePolicy policy) { policy_ = policy; }

    // Bytes held, oldest first; a header whose payload step is due is among them.
    int count() const { return end_ - begin_; }
    std::span<const std::uint8_t> bytes() const;
    int room() const { return kFrameBufferSize - count(); }
    // Bytes still missing for the next step: 8 for a header, 8 + the announced
    // length for a payload, less what is held. Never more than room().
    int needed() const;
    bool awaitingPayload() const { return awaitingPayload_; }
    // The latest accepted header; a refusal leaves it as it was.
    const ReplyHeader& header() const { return header_; }

    // Room for arriving bytes (room() bytes); commit(n) keeps the first n
    // written there, cut to the room.
    std::span<std::uint8_t> space();
    void commit(int n);
    // Copies as many of the bytes as there is room for; the number taken.
    std::size_t append(std::span<const std::uint8_t> incoming);

    // Takes the next step if its bytes are there.
    FrameStep next();

    // Drops every byte held; the next step looks for a header.
    void reset();
    // After the stream start exchange. Answered: the start reply is taken off
    // if its payload step has not run (a reply without payload), and the
    // streamed bytes behind it stay. Not answered: everything is dropped.
    // Either way the next step looks for a header.
    void afterStreamStart(bool answered);

private:
    const std::uint8_t* front() const { return buffer_.data() + begin_; }
    void drop(int n);
    void compact();
    int dropRefusedHeader();

    FramePolicy policy_;
    std::array<std::uint8_t, kFrameBufferSize> buffer_{};
    int begin_ = 0; // bytes held: buffer_[begin_, end_)
    int end_ = 0;
    bool awaitingPayload_ = false;
    ReplyHeader header_;
};
