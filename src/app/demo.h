// The demonstration (quarvel --demo): the sensor simulator with three sensors
// (two on TCP, one on a pseudo-terminal serial link; sine, ramp and counter
// signals; the ramp sensor now and then sends a reply with a bad checksum),
// a ready start-up configuration and COM port map in a temporary program
// directory, and a recording started as soon as the window shows. The
// operator's own program directory is not read or written; the temporary one
// and the simulator go away with the program.
#pragma once

#include "core/runtime/program_layout.h"

#include <QProcess>
#include <QTemporaryDir>

#include <string>

class DemoSession {
public:
    DemoSession() = default;
    ~DemoSession();
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

    // Starts the simulator beside the executable and writes the files.
    // false and a one-line reason when that fails.
    bool start(std::string& error);
    // The layout of the demonstration: the resource files of the given one,
    // the temporary program directory, no administrator's defaults.
    ProgramLayout layout(const ProgramLayout& running) const;
    // Chooses Run > Start recording once the event loop runs.
    void startRecordingWhenShown() const;
    // Stops the simulator and removes the temporary directory, as the
    // destructor does; without the event loop, for an end that cannot wait
    // for the destructor.
    void end();

private:
    void stopSimulator();
    bool readSimulatorPorts(quint16& first, quint16& second, std::string& error);

    QTemporaryDir directory_;
    QProcess simulator_;
};
