/*
 * Converts signal specs to and from their command-line text and generates the data words of each
 * sample. SignalSource::next() takes the current sample number n and then increments it. Word i of
 * a sample is the pattern's value at n + i, except for sine, where word i is shifted by i
 * sixteenths of a period.
 */
#include "signal_source.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr double kSineAmplitude = 1000.0;
constexpr double kSinePeriod = 100.0; // samples
constexpr long long kRampStep = 10;
constexpr long long kRampSpan = 2000; // from -1000 up to 990, then again

// Keeps the low 16 bits and reads them as signed, so 32768 becomes -32768 and 65536 becomes 0.
std::int16_t Wrap16(long long value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

} // namespace

QString SignalSpec::toString() const
{
    switch (kind) {
    case SignalKind::Sine: return QStringLiteral("sine");
    case SignalKind::Ramp: return QStringLiteral("ramp");
    case SignalKind::Counter: return QStringLiteral("counter");
    case SignalKind::Constant: return QStringLiteral("constant:%1").arg(value);
    case SignalKind::Extremes: return QStringLiteral("extremes");
    }
    return {};
}

QString ParseSignalSpec(const QString& text, SignalSpec& out)
{
    const QString name = text.section(QLatin1Char(':'), 0, 0);
    // Any colon counts as a value: "constant:" then fails the number check, and "sine:5" is
    // refused below.
    const bool hasValue = text.contains(QLatin1Char(':'));
    SignalSpec spec;
    if (name == QLatin1String("sine")) {
        spec.kind = SignalKind::Sine;
    } else if (name == QLatin1String("ramp")) {
        spec.kind = SignalKind::Ramp;
    } else if (name == QLatin1String("counter")) {
        spec.kind = SignalKind::Counter;
    } else if (name == QLatin1String("extremes")) {
        spec.kind = SignalKind::Extremes;
    } else if (name == QLatin1String("constant")) {
        spec.kind = SignalKind::Constant;
        if (hasValue) {
            bool ok = false;
            const int value = text.section(QLatin1Char(':'), 1).toInt(&ok);
            // Checked as an int before narrowing, so 40000 is reported instead of wrapping.
            if (!ok || value < -32768 || value > 32767)
                return QStringLiteral("constant value must be -32768 to 32767: '%1'").arg(text);
            spec.value = static_cast<std::int16_t>(value);
        }
    } else {
        return QStringLiteral(
                   "unknown signal '%1' (sine, ramp, counter, constant[:VALUE], extremes)")
            .arg(text);
    }
    if (hasValue && spec.kind != SignalKind::Constant)
        return QStringLiteral("signal '%1' takes no value").arg(name);
    out = spec;
    return {};
}

std::array<std::int16_t, kSignalWords> SignalSource::next()
{
    std::array<std::int16_t, kSignalWords> words{};
    const long long n = sample_++;
    for (int i = 0; i < kSignalWords; ++i) {
        switch (spec_.kind) {
        case SignalKind::Sine: {
            const double phase =
                2.0 * std::numbers::pi * (static_cast<double>(n) / kSinePeriod + i / 16.0);
            words[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>(std::lround(kSineAmplitude * std::sin(phase)));
            break;
        }
        case SignalKind::Ramp:
            words[static_cast<std::size_t>(i)] =
                Wrap16(-kRampSpan / 2 + ((n + i) * kRampStep) % kRampSpan);
            break;
        // Past 32767 the counter wraps to -32768.
        case SignalKind::Counter: words[static_cast<std::size_t>(i)] = Wrap16(n + i); break;
        case SignalKind::Constant: words[static_cast<std::size_t>(i)] = spec_.value; break;
        case SignalKind::Extremes: // -32768 and 32767 in turn, neighbouring words opposite
            words[static_cast<std::size_t>(i)] = (n + i) % 2 == 0 ? INT16_MIN : INT16_MAX;
            break;
        }
    }
    return words;
}
