// Command line of quarvel-sensor-sim. Arguments are read in order: --tcp and
// --serial each add a sensor (numbered from 1), and the sensor options that
// follow apply to that sensor; sensor options before the first sensor are
// the defaults of every sensor.
#pragma once

#include "fault_plan.h"
#include "signal_source.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

enum class LinkKind { Tcp, Serial };

struct SensorOptions {
    LinkKind link = LinkKind::Tcp;
    quint16 port = 0;                    // TCP: 0 = any free port
    QString linkPath;                    // serial: symlink to the pseudo-terminal, if any
    std::optional<QByteArray> checkText; // default: "Simulated sensor N"
    bool unterminated = false;           // check text sent without its zero byte
    SignalSpec signal;
    double rate = 10.0; // streamed frames per second
    int baud = 115200;  // serial pacing in bits per second, 10 bits a byte; 0 = none
    std::vector<FaultSpec> faults;
};

struct SimOptions {
    std::vector<SensorOptions> sensors;
    bool exitOnEof = false;
    bool help = false;
    bool version = false;
};

// Parses the arguments (without the program name); returns an error text or "".
QString ParseSimOptions(const QStringList& args, SimOptions& out);

QString SimUsage();

inline constexpr int kMaxCheckTextBytes = 1015; // with its zero byte it fills 1016
