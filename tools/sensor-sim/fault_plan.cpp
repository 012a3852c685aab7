/*
 * Parses fault specs of the form NAME[:A[,B]][@EVERY][/FRAMES] and applies the active ones to
 * outgoing frames. FaultPlan keeps one slot per kind, with at most one spec and a count of
 * matching frames. selects fires on every EVERY-th frame whose tag passes the filter. shape runs a
 * frame through the faults in a fixed order: silence, header edits, reseal, header flip, garbage,
 * glue, split and delay. It returns the chunks to write, each with a delay and the number of
 * frames it completes. Glued frames are held across calls until enough arrive, or until takeHeld
 * or dropHeld empties them.
 */
#include "fault_plan.h"

#include "core/frame/frame.h"

#include <QStringList>

#include <algorithm>

namespace {

// args is how many ':' arguments the kind accepts, and def, min and max give each argument's
// default and range. Info indexes kKinds by the kind's value, so the rows must stay in enum order.
struct KindInfo {
    FaultKind kind;
    const char* name;
    int args; // 0, 1 or 2
    int def1, min1, max1;
    int def2, min2, max2;
};

// clang-format off
constexpr KindInfo kKinds[kFaultKindCount] = {
    {FaultKind::Silence,    "silence",     0, 0, 0, 0, 0, 0, 0},
    {FaultKind::BadHeader,  "bad-header",  0, 0, 0, 0, 0, 0, 0},
    {FaultKind::BadPayload, "bad-payload", 0, 0, 0, 0, 0, 0, 0},
    {FaultKind::BadSync,    "bad-sync",    0, 0, 0, 0, 0, 0, 0},
    {FaultKind::Oversize,   "oversize",    1, 2000, 0, 65535, 0, 0, 0},
    {FaultKind::Garbage,    "garbage",     1, 5, 1, 4096, 0, 0, 0},
    {FaultKind::Glue,       "glue",        1, 3, 2, 64, 0, 0, 0},
    {FaultKind::Split,      "split",       2, 3, 1, 1024, 20, 0, 10000},
    {FaultKind::Delay,      "delay",       1, 500, 0, 600000, 0, 0, 0},
    {FaultKind::Disconnect, "disconnect",  1, 5, 1, 1000000000, 0, 0, 0},
};
// clang-format on

const KindInfo& Info(FaultKind kind)
{
    return kKinds[static_cast<int>(kind)];
}

// Garbage written before a frame: a fixed pattern without the sync byte.
constexpr std::uint8_t kGarbage[] = {0x00, 0xFF, 0x13, 0xA7, 0x5A, 0xC3, 0x3C, 0x99};

std::uint8_t Byte(const QByteArray& bytes, int i)
{
    return static_cast<std::uint8_t>(bytes[i]);
}

void SetByte(QByteArray& bytes, int i, unsigned value)
{
    bytes[i] = static_cast<char>(static_cast<std::uint8_t>(value & 0xFFU));
}

void ResealHeader(QByteArray& frame)
{
    SetByte(frame, 7,
            FrameChecksum(reinterpret_cast<const std::uint8_t*>(frame.constData()), 0, 7));
}

bool ParseBounded(const QString& text, int low, int high, int& out)
{
    bool ok = false;
    // The text is parsed as a long long before the range check, so a value beyond int, such as
    // 99999999999, is rejected rather than wrapped. Empty or non-numeric text fails.
    const long long value = text.toLongLong(&ok);
    if (!ok || value < low || value > high)
        return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

std::optional<FaultKind> FaultKindFromName(const QString& name)
{
    for (const KindInfo& info : kKinds) {
        if (name == QLatin1String(info.name))
            return info.kind;
    }
    return std::nullopt;
}

QString FaultKindName(FaultKind kind)
{
    return QString::fromLatin1(Info(kind).name);
}

QString FaultSpec::toString() const
{
    const KindInfo& info = Info(kind);
    QString text = QString::fromLatin1(info.name);
    if (info.args >= 1)
        text += QStringLiteral(":%1").arg(arg);
    if (info.args >= 2)
        text += QStringLiteral(",%1").arg(arg2);
    if (every != 1)
        text += QStringLiteral("@%1").arg(every);
    switch (filter) {
    case FrameFilter::Any: break;
    case FrameFilter::Data: text += QStringLiteral("/data"); break;
    case FrameFilter::Command: text += QStringLiteral("/%1").arg(command); break;
    }
    return text;
}

QString ParseFaultSpec(const QString& text, FaultSpec& out)
{
    // The parts are stripped from the right: /FRAMES, then @EVERY, then :ARGS, leaving the name.
    // For example, "split:8,50@3/data" gives frames "data", every 3, args "8" and "50", and kind
    // split.
    QString rest = text.trimmed();
    FaultSpec spec;

    if (const auto slash = rest.indexOf(QLatin1Char('/')); slash >= 0) {
        const QString frames = rest.mid(slash + 1);
        rest = rest.left(slash);
        int code = 0;
        if (frames == QLatin1String("any")) {
            spec.filter = FrameFilter::Any;
        } else if (frames == QLatin1String("data")) {
            spec.filter = FrameFilter::Data;
        } else if (frames == QLatin1String("check")) {
            spec.filter = FrameFilter::Command;
            spec.command = kCommandCheck;
        } else if (frames == QLatin1String("poll")) {
            spec.filter = FrameFilter::Command;
            spec.command = kCommandPoll;
        } else if (frames == QLatin1String("stream")) {
            spec.filter = FrameFilter::Command;
            spec.command = kCommandStream;
        } else if (ParseBounded(frames, 0, 255, code)) {
            spec.filter = FrameFilter::Command;
            spec.command = static_cast<std::uint8_t>(code);
        } else {
            return QStringLiteral("unknown frames '%1' in fault '%2' (any, data, check, poll, "
                                  "stream or a command code)")
                .arg(frames, text);
        }
    }
    if (const auto at = rest.indexOf(QLatin1Char('@')); at >= 0) {
        if (!ParseBounded(rest.mid(at + 1), 1, 1000000000, spec.every))
            return QStringLiteral("bad @EVERY in fault '%1' (a whole number from 1)").arg(text);
        rest = rest.left(at);
    }
    QStringList args;
    if (const auto colon = rest.indexOf(QLatin1Char(':')); colon >= 0) {
        args = rest.mid(colon + 1).split(QLatin1Char(','));
        rest = rest.left(colon);
    }
    const auto kind = FaultKindFromName(rest);
    if (!kind)
        return QStringLiteral("unknown fault '%1'").arg(rest);
    const KindInfo& info = Info(*kind);
    spec.kind = *kind;
    // Defaults are set before the arguments are read. So "oversize" alone gives 2000, and
    // "split:8" keeps the second argument at 20.
    spec.arg = info.def1;
    spec.arg2 = info.def2;
    // Too many arguments are an error: "glue:3,4" is rejected because glue takes one.
    if (args.size() > info.args)
        return QStringLiteral("fault '%1' takes %2 argument(s)").arg(rest).arg(info.args);
    if (args.size() >= 1 && !ParseBounded(args[0], info.min1, info.max1, spec.arg))
        return QStringLiteral("argument of fault '%1' must be %2 to %3")
            .arg(rest)
            .arg(info.min1)
            .arg(info.max1);
    if (args.size() >= 2 && !ParseBounded(args[1], info.min2, info.max2, spec.arg2))
        return QStringLiteral("second argument of fault '%1' must be %2 to %3")
            .arg(rest)
            .arg(info.min2)
            .arg(info.max2);
    // out changes only on success. An empty return means success; otherwise the return is the
    // error text.
    out = spec;
    return {};
}

void FaultPlan::set(const FaultSpec& spec)
{
    // Setting Glue drops any held frames, so frames held under the old count are never joined with
    // the new one.
    if (spec.kind == FaultKind::Glue)
        dropHeld();
    Slot& slot = slots_[static_cast<std::size_t>(spec.kind)];
    slot.spec = spec;
    // The count is reset, so EVERY counts from this spec on.
    slot.seen = 0;
}

void FaultPlan::clear(FaultKind kind)
{
    slots_[static_cast<std::size_t>(kind)].spec.reset();
}

void FaultPlan::clearAll()
{
    for (Slot& slot : slots_)
        slot.spec.reset();
}

// Specs come out in slot order, which is kind order.
std::vector<FaultSpec> FaultPlan::active() const
{
    std::vector<FaultSpec> specs;
    for (const Slot& slot : slots_) {
        if (slot.spec)
            specs.push_back(*slot.spec);
    }
    return specs;
}

const FaultSpec* FaultPlan::get(FaultKind kind) const
{
    const auto& spec = slots_[static_cast<std::size_t>(kind)].spec;
    return spec ? &*spec : nullptr;
}

int FaultPlan::disconnectAfter() const
{
    const FaultSpec* spec = get(FaultKind::Disconnect);
    // Returns 0 when no disconnect fault is set.
    return spec ? spec->arg : 0;
}

// seen grows only for frames that pass the filter. With @3 the fault hits the 3rd, 6th and so on
// matching frame.
bool FaultPlan::selects(FaultKind kind, const FrameTag& tag)
{
    Slot& slot = slots_[static_cast<std::size_t>(kind)];
    if (!slot.spec)
        return false;
    const FaultSpec& spec = *slot.spec;
    switch (spec.filter) {
    case FrameFilter::Any: break;
    case FrameFilter::Data:
        if (!tag.data)
            return false;
        break;
    case FrameFilter::Command:
        if (tag.data || tag.command != spec.command)
            return false;
        break;
    }
    ++slot.seen;
    return slot.seen % spec.every == 0;
}

std::vector<OutChunk> FaultPlan::shape(QByteArray frame, const FrameTag& tag, bool& faulted)
{
    faulted = false;
    const auto hit = [&](FaultKind kind) {
        const bool selected = selects(kind, tag);
        faulted = faulted || selected;
        return selected;
    };

    // Returning here skips every later hit, so a silenced frame advances no other fault's count.
    if (hit(FaultKind::Silence))
        return {};

    bool reseal = false;
    if (hit(FaultKind::Oversize)) {
        // The length is written low byte first into bytes 4 and 5. For 2000, byte 4 gets 0xD0 and
        // byte 5 gets 0x07.
        const int length = get(FaultKind::Oversize)->arg;
        SetByte(frame, 4, static_cast<unsigned>(length));
        SetByte(frame, 5, static_cast<unsigned>(length) >> 8);
        reseal = true;
    }
    if (hit(FaultKind::BadSync)) {
        SetByte(frame, 0, 0xAA);
        reseal = true;
    }
    if (hit(FaultKind::BadPayload)) {
        SetByte(frame, 6, Byte(frame, 6) ^ 0xFFU);
        reseal = true;
    }
    // One reseal after all the edits above keeps byte 7 consistent with them, so only the intended
    // fault shows.
    if (reseal)
        ResealHeader(frame);
    // This flip comes after the reseal, so it stays in the frame.
    if (hit(FaultKind::BadHeader))
        SetByte(frame, 7, Byte(frame, 7) ^ 0xFFU);

    if (hit(FaultKind::Garbage)) {
        QByteArray garbage;
        const int count = get(FaultKind::Garbage)->arg;
        for (int i = 0; i < count; ++i)
            garbage.append(static_cast<char>(kGarbage[i % static_cast<int>(sizeof kGarbage)]));
        frame.prepend(garbage);
    }

    OutChunk chunk{frame, 0, 1};
    const bool glue = hit(FaultKind::Glue);
    // Once any frame is held, each later frame is held too, whether or not glue hits. With glue:3,
    // the first two calls return no chunks and the third returns one chunk of all three frames. If
    // the glue spec has been cleared, spec is null and the batch goes out with the current frame.
    if (heldFrames_ > 0 || glue) {
        held_.append(frame);
        ++heldFrames_;
        faulted = true;
        const FaultSpec* spec = get(FaultKind::Glue);
        if (spec && heldFrames_ < spec->arg)
            return {};
        chunk = OutChunk{held_, 0, heldFrames_};
        held_.clear();
        heldFrames_ = 0;
    }

    std::vector<OutChunk> chunks;
    if (hit(FaultKind::Split)) {
        const FaultSpec* split = get(FaultKind::Split);
        // A 7-byte chunk with split:3,20 gives pieces of 3, 3 and 1 bytes. The first piece has no
        // delay and the others wait 20 ms each. Only the last piece carries the frame count.
        for (qsizetype at = 0; at < chunk.bytes.size(); at += split->arg) {
            const bool last = at + split->arg >= chunk.bytes.size();
            chunks.push_back(OutChunk{chunk.bytes.mid(at, split->arg), at == 0 ? 0 : split->arg2,
                                      last ? chunk.frames : 0});
        }
    } else {
        chunks.push_back(chunk);
    }
    if (hit(FaultKind::Delay))
        chunks.front().delayMs += get(FaultKind::Delay)->arg;
    return chunks;
}

std::vector<OutChunk> FaultPlan::takeHeld()
{
    // Returns an empty vector when nothing is held. Otherwise it returns the held bytes as one
    // chunk and empties the buffer.
    if (heldFrames_ == 0)
        return {};
    std::vector<OutChunk> chunks{OutChunk{held_, 0, heldFrames_}};
    dropHeld();
    return chunks;
}

void FaultPlan::dropHeld()
{
    held_.clear();
    heldFrames_ = 0;
}
