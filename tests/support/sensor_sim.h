// Runs quarvel-sensor-sim for a test: starts it with the given arguments,
// waits for its "ready" line, tells each sensor's TCP port or pseudo-terminal
// path, sends control lines, and stops it with SIGTERM.
//
//   SensorSim sim({"--tcp", "0", "--check-text", "S1", "--serial"});
//   ASSERT_TRUE(sim.isReady()) << sim.startError();
//   socket.connectToHost("127.0.0.1", sim.tcpPort(1));
//   serial.setPortName(sim.ptyPath(2));
//   sim.control("fault 1 silence");          // "ok fault 1 silence on"
//   auto counts = sim.stop();                // counts[1].frames ...
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>

class SensorSim {
public:
    struct Counts {
        long long requests = -1;
        long long frames = -1;
        long long faulted = -1;
        long long dropped = -1;
        long long skipped = -1;
    };

    explicit SensorSim(const QStringList& arguments, int startTimeoutMs = 10000);
    ~SensorSim();
    SensorSim(const SensorSim&) = delete;
    SensorSim& operator=(const SensorSim&) = delete;

    static QString programPath();

    bool isReady() const { return ready_; }
    QString startError() const { return startError_; }

    int sensorCount() const { return static_cast<int>(sensors_.size()); }
    quint16 tcpPort(int sensor) const;  // 0 for a serial sensor or an unknown number
    QString ptyPath(int sensor) const;  // slave path; empty for a TCP sensor
    QString linkPath(int sensor) const; // the --link symlink, if any

    // Sends one control line; returns the answer ("ok ..." or "error ..."),
    // or an empty text when none came in time.
    QString control(const QString& line, int timeoutMs = 5000);

    // The counts now, through the control channel; empty on failure.
    std::map<int, Counts> counts(int timeoutMs = 5000);

    // Waits for an output line that starts with prefix, printed after the
    // line found by the previous call (e.g. "event 1 closed").
    bool waitForLine(const QString& prefix, int timeoutMs = 5000);

    // Sends SIGTERM and waits for the end; returns the counts printed at exit.
    std::map<int, Counts> stop(int timeoutMs = 10000);

    bool running() const { return process_.state() != QProcess::NotRunning; }
    int exitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
    const QStringList& outputLines() const { return lines_; }

private:
    struct Sensor {
        quint16 port = 0;
        QString ptyPath;
        QString linkPath;
    };

    // Reads output until a line from index `from` on satisfies match; returns
    // its index or -1 on time-out or exit.
    template <typename Match> qsizetype waitFor(qsizetype from, int timeoutMs, Match match);
    void readAvailable();
    std::map<int, Counts> parseCounts(qsizetype from, qsizetype to) const;

    QProcess process_;
    QByteArray partial_;
    QStringList lines_;
    qsizetype eventCursor_ = 0;
    std::map<int, Sensor> sensors_;
    bool ready_ = false;
    QString startError_;
};
