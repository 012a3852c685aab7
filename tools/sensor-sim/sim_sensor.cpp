/*
 * Simulates one sensor on one link. Incoming bytes are split into request frames, and each request
 * is answered with a frame built here. A timer produces streamed data frames at the configured
 * rate. Every outgoing frame passes through the fault plan, which may split, delay, hold or drop
 * it, and then into a byte-bounded queue. pump() drains that queue by due time, optional serial
 * pacing and the link's own backpressure. A link epoch counter lets parsing stop when a reply
 * closes the link, and a link opening or closing resets input and disconnect counting.
 */
#include "sim_sensor.h"

#include "core/frame/frame.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Checked in enqueue against bytes still unwritten: a batch that would pass it is dropped whole,
// and all its frames are counted as dropped.
constexpr qsizetype kMaxOutputBytes = 256 * 1024;    // queued frames beyond this are dropped
// Ticks over this backlog advance the stream schedule without sending, so those frames are never
// caught up later.
constexpr qsizetype kStreamBacklogBytes = 16 * 1024; // the stream waits above this
// Caps the catch-up burst when a stream tick comes very late.
constexpr long long kMaxFramesPerTick = 1000;
constexpr qint64 kNsPerMs = 1000000;
// Lateness up to this much keeps lineFreeNs_ where it was; anything more counts as an idle line.
constexpr qint64 kPacingSlackNs = 5 * kNsPerMs;

QByteArray MakeFrame(std::uint8_t command, std::uint16_t parameter, const QByteArray& payload)
{
    const auto length = static_cast<std::uint16_t>(payload.size());
    const auto* payloadBytes = reinterpret_cast<const std::uint8_t*>(payload.constData());
    // Parameter and payload length are written low byte first.
    std::uint8_t header[kFrameHeaderSize] = {
        kFrameSync,
        command,
        static_cast<std::uint8_t>(parameter & 0xFFU),
        static_cast<std::uint8_t>(parameter >> 8),
        static_cast<std::uint8_t>(length & 0xFFU),
        static_cast<std::uint8_t>(length >> 8),
        FrameChecksum(payloadBytes, 0, static_cast<int>(length)),
        0};
    // The header checksum covers the bytes before it, so it is computed after they are all set.
    header[7] = FrameChecksum(header, 0, 7);
    QByteArray frame(reinterpret_cast<const char*>(header), kFrameHeaderSize);
    frame.append(payload);
    return frame;
}

} // namespace

SimSensor::SimSensor(int number, const SensorOptions& options, SensorLink* link, QObject* parent)
    : QObject(parent), number_(number), options_(options), link_(link), signal_(options.signal)
{
    // Without a given text the check reply is "Simulated sensor N", and a zero byte ends it unless
    // the options ask for an unterminated reply.
    checkText_ = options.checkText.value_or("Simulated sensor " + QByteArray::number(number));
    if (!options.unterminated)
        checkText_.append('\0');
    for (const FaultSpec& spec : options.faults)
        plan_.set(spec);
    clock_.start();

    // The sensor takes ownership of the link, so the link is deleted with it.
    link_->setParent(this);
    connect(link_, &SensorLink::bytesArrived, this, &SimSensor::onBytes);
    connect(link_, &SensorLink::writable, this, &SimSensor::pump);
    connect(link_, &SensorLink::opened, this, &SimSensor::onLinkOpened);
    connect(link_, &SensorLink::closed, this, &SimSensor::onLinkClosed);

    pumpTimer_.setSingleShot(true);
    pumpTimer_.setTimerType(Qt::PreciseTimer);
    connect(&pumpTimer_, &QTimer::timeout, this, &SimSensor::pump);
    streamTimer_.setTimerType(Qt::PreciseTimer);
    // One tick per frame period, clamped to 1..1000 ms: rate 100 gives 10 ms, and rate 0.5 would
    // give 2000 ms, clamped to 1000. onStreamTick works out from elapsed time how many frames are
    // due, so the interval only sets how often it checks.
    streamTimer_.setInterval(std::clamp(static_cast<int>(1000.0 / options.rate), 1, 1000));
    connect(&streamTimer_, &QTimer::timeout, this, &SimSensor::onStreamTick);
}

QByteArray SimSensor::countsLine() const
{
    return QStringLiteral("counts %1 requests %2 frames %3 faulted %4 dropped %5 skipped %6")
        .arg(number_)
        .arg(counts_.requests)
        .arg(counts_.frames)
        .arg(counts_.faulted)
        .arg(counts_.dropped)
        .arg(counts_.skipped)
        .toLatin1();
}

void SimSensor::setFault(const FaultSpec& spec)
{
    // Frames held by an earlier glue fault are queued before the new spec replaces it, so they are
    // not lost.
    if (spec.kind == FaultKind::Glue)
        enqueue(plan_.takeHeld());
    if (spec.kind == FaultKind::Disconnect)
        framesOnLink_ = 0; // counts from now
    plan_.set(spec);
}

void SimSensor::clearFault(FaultKind kind)
{
    if (kind == FaultKind::Glue)
        enqueue(plan_.takeHeld());
    plan_.clear(kind);
}

void SimSensor::clearFaults()
{
    // Held frames are queued before the plan is emptied, so no frame is lost.
    enqueue(plan_.takeHeld());
    plan_.clearAll();
}

void SimSensor::onBytes(const QByteArray& bytes)
{
    // A reply can close the link (disconnect fault), which ends this parse:
    // the bytes still here came over the connection that is gone.
    QByteArray input = std::exchange(input_, {}) + bytes;
    // onLinkOpened and onLinkClosed bump linkEpoch_. A change seen in the loop means handleRequest
    // closed the link mid-parse.
    const long long epoch = linkEpoch_;
    qsizetype at = 0;
    while (input.size() - at >= kFrameHeaderSize && epoch == linkEpoch_) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(input.constData()) + at;
        ReplyHeader header;
        // Any result other than 1 counts as a bad header. Only a full header's worth of bytes is
        // ever checked, so a partial header waits for more input.
        if (CheckReplyHeader(data, header) != 1) {
            ++at; // resynchronise on the next byte
            ++counts_.skipped;
            continue;
        }
        const qsizetype total = kFrameHeaderSize + header.payloadLength;
        if (input.size() - at < total)
            break; // the payload is still coming
        // A bad payload also skips a single byte rather than the whole frame, so a good header
        // starting inside it can still be found.
        if (header.payloadLength > 0 &&
            CheckReplyPayload(data + kFrameHeaderSize, header.payloadLength,
                              header.payloadChecksum) != 1) {
            ++at;
            ++counts_.skipped;
            continue;
        }
        at += total;
        ++counts_.requests;
        // The frame is consumed before it is handled, so a reply that drops the link leaves at
        // past it.
        handleRequest(header);
    }
    // After a link change input_ was already cleared and must stay empty. Otherwise the unparsed
    // tail waits for the next call.
    if (epoch == linkEpoch_)
        input_ = input.mid(at);
}

void SimSensor::handleRequest(const ReplyHeader& header)
{
    switch (header.command) {
    case kCommandCheck: sendFrame(kCommandCheck, checkText_, false); break;
    case kCommandPoll: sendFrame(kCommandPoll, dataPayload(), false); break;
    // Parameter 0 stops streaming and then acknowledges. Any other value acknowledges and then
    // starts, so the acknowledgement is queued ahead of every data frame.
    case kCommandStream:
        if (header.parameter == 0) {
            stopStream();
            sendFrame(kCommandStream, {}, false);
        } else {
            sendFrame(kCommandStream, {}, false);
            startStream();
        }
        break;
    case kCommandPauseContinue:
        // Pause and continue arrive as the same frame (parameter 0): it toggles.
        if (header.parameter == 0)
            paused_ = !paused_;
        else if (header.parameter == 1)
            paused_ = false;
        else if (header.parameter == 2)
            paused_ = true;
        // Parameters other than 0..2 leave paused_ unchanged, and no reply is sent. Resuming
        // rebases the stream schedule to now, so frames due during the pause are not sent as a
        // burst.
        if (!paused_) {
            streamBaseNs_ = nowNs();
            streamSent_ = 0;
        }
        break;
    default: break;
    }
}

// Each signal word becomes two bytes, low byte first.
QByteArray SimSensor::dataPayload()
{
    QByteArray payload;
    payload.reserve(2 * kSignalWords);
    for (const std::int16_t word : signal_.next()) {
        const auto bits = static_cast<std::uint16_t>(word);
        payload.append(static_cast<char>(bits & 0xFFU));
        payload.append(static_cast<char>(bits >> 8));
    }
    return payload;
}

void SimSensor::sendFrame(std::uint8_t command, const QByteArray& payload, bool data)
{
    bool faulted = false;
    // The frame is always built with parameter 0. The plan returns the chunks to send and sets
    // faulted when a fault changed, held or dropped the frame, which counts once per frame.
    auto chunks = plan_.shape(MakeFrame(command, 0, payload), FrameTag{command, data}, faulted);
    if (faulted)
        ++counts_.faulted;
    enqueue(std::move(chunks));
}

void SimSensor::enqueue(std::vector<OutChunk> chunks)
{
    if (chunks.empty())
        return;
    qsizetype bytes = 0;
    int frames = 0;
    for (const OutChunk& chunk : chunks) {
        bytes += chunk.bytes.size();
        frames += chunk.frames;
    }
    if (outputBytes_ + bytes > kMaxOutputBytes) {
        counts_.dropped += frames;
        return;
    }
    // Due times chain from the later of now and the last scheduled chunk, so delays add up and
    // queue order is kept. Example: with lastDueNs_ 3 ms ahead and chunk delays of 2 and 0 ms,
    // both chunks are due 5 ms from now.
    qint64 due = std::max(nowNs(), lastDueNs_);
    for (OutChunk& chunk : chunks) {
        due += chunk.delayMs * kNsPerMs;
        output_.push_back(Pending{std::move(chunk.bytes), due, chunk.frames, 0});
    }
    lastDueNs_ = due;
    outputBytes_ += bytes;
    pump();
}

void SimSensor::pump()
{
    // pump runs from enqueue, from its own timer and from the link's writable signal. Each call
    // restarts the timer only if it has to wait.
    pumpTimer_.stop();
    const bool paced = link_->paced() && options_.baud > 0;
    while (!output_.empty()) {
        const qint64 now = nowNs();
        Pending& head = output_.front();
        const qint64 start = std::max(head.dueNs, paced ? lineFreeNs_ : 0);
        if (start > now) {
            // The wait is rounded up to whole milliseconds so the timer never fires before the
            // start time: 1.2 ms left gives a 2 ms wait.
            pumpTimer_.start(static_cast<int>((start - now + kNsPerMs - 1) / kNsPerMs));
            return;
        }
        const qint64 n = link_->writeSome(head.bytes.constData() + head.written,
                                          head.bytes.size() - head.written);
        if (n < 0) {
            resetOutput(); // no peer: what was queued is lost
            return;
        }
        if (n == 0)
            return; // the link calls again when it takes bytes
        head.written += n;
        outputBytes_ -= n;
        if (paced) {
            // Timer wake-ups come late by up to a millisecond: keep the line's
            // cadence across them, start afresh after a real pause.
            if (lineFreeNs_ < now - kPacingSlackNs)
                lineFreeNs_ = now;
            // Each byte costs ten bit times at the baud rate: 100 bytes at 115200 baud hold the
            // line for 8,680,555 ns, about 8.7 ms.
            lineFreeNs_ += n * 10 * 1000000000LL / options_.baud;
        }
        // A partly written entry stays at the front and is retried on the next pass.
        if (head.written < head.bytes.size())
            continue;
        const int frames = head.frames;
        output_.pop_front();
        counts_.frames += frames;
        framesOnLink_ += frames;
        const int limit = plan_.disconnectAfter();
        // Only entries that finish a frame advance the disconnect count. Once framesOnLink_
        // reaches the plan's limit, the link is dropped and pumping stops.
        if (frames > 0 && limit > 0 && framesOnLink_ >= limit) {
            link_->drop();
            return;
        }
    }
}

void SimSensor::startStream()
{
    streaming_ = true;
    paused_ = false;
    streamBaseNs_ = nowNs();
    streamSent_ = 0;
    streamTimer_.start();
}

void SimSensor::stopStream()
{
    streaming_ = false;
    paused_ = false;
    streamTimer_.stop();
}

void SimSensor::onStreamTick()
{
    if (!streaming_ || paused_)
        return;
    // Counts the frames due since streamBaseNs_ at the configured rate. At rate 100, 25 ms after
    // the base, floor(2.5) gives 2, so with none sent yet two frames go out.
    const auto due = static_cast<long long>(
        std::floor(static_cast<double>(nowNs() - streamBaseNs_) * options_.rate / 1e9));
    long long behind = due - streamSent_;
    if (behind <= 0)
        return;
    streamSent_ = due;
    if (outputBytes_ > kStreamBacklogBytes)
        return; // nobody reads: skip these frames rather than queue them
    behind = std::min(behind, kMaxFramesPerTick);
    // streaming_ is rechecked because a sent frame can close the link, which stops the stream.
    for (long long i = 0; i < behind && streaming_; ++i)
        sendFrame(kCommandStream, dataPayload(), true);
}

void SimSensor::resetOutput()
{
    output_.clear();
    outputBytes_ = 0;
    // Zero lets the next enqueue schedule from the current time.
    lastDueNs_ = 0;
    // Frames held by a glue fault are discarded along with the queue.
    plan_.dropHeld();
    pumpTimer_.stop();
}

void SimSensor::onLinkOpened()
{
    // Bumping the epoch ends any parse still running for the old peer. The new peer starts with an
    // empty input buffer and a fresh disconnect count.
    ++linkEpoch_;
    input_.clear();
    framesOnLink_ = 0;
    emit event("event " + QByteArray::number(number_) + " connected");
}

void SimSensor::onLinkClosed()
{
    // Streaming stops and everything queued is discarded, so nothing meant for the old peer
    // reaches a new one.
    ++linkEpoch_;
    stopStream();
    resetOutput();
    input_.clear();
    framesOnLink_ = 0;
    emit event("event " + QByteArray::number(number_) + " closed");
}
