// The sixteen data words a simulated sensor sends in each poll reply and
// streamed frame, one sample after another.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

enum class SignalKind { Sine, Ramp, Counter, Constant, Extremes };

struct SignalSpec {
    SignalKind kind = SignalKind::Sine;
    std::int16_t value = 0; // the constant of SignalKind::Constant
    QString toString() const;
};

// Parses sine, ramp, counter, constant[:VALUE] or extremes; returns an error text or "".
QString ParseSignalSpec(const QString& text, SignalSpec& out);

inline constexpr int kSignalWords = 16;

class SignalSource {
public:
    explicit SignalSource(const SignalSpec& spec = {}) : spec_(spec) {}
    void setSpec(const SignalSpec& spec) { spec_ = spec; }
    const SignalSpec& spec() const { return spec_; }

    // The words of sample n (counting from 0); each call moves to the next sample.
    std::array<std::int16_t, kSignalWords> next();

private:
    SignalSpec spec_;
    long long sample_ = 0;
};
