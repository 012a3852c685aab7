/*
 * Drives the simulator process through its standard input and output. Output is read as it
 * arrives, cut at newlines into lines_, and every wait scans lines_ from a given index for a line
 * that matches. The constructor waits for "ready" and builds the sensor table from the lines
 * printed before it. control and counts note how many lines there are before sending a request, so
 * that only replies printed after it can match. waitForLine moves eventCursor_ past each line it
 * finds, so one event is matched only once.
 */
#include "support/sensor_sim.h"

#include <QDeadlineTimer>

#include <algorithm>

SensorSim::SensorSim(const QStringList& arguments, int startTimeoutMs)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(programPath(), arguments);
    if (!process_.waitForStarted(startTimeoutMs)) {
        startError_ =
            QStringLiteral("cannot start %1: %2").arg(programPath(), process_.errorString());
        return;
    }
    const qsizetype at = waitFor(
        0, startTimeoutMs, [](const QString& line) { return line == QLatin1String("ready"); });
    if (at < 0) {
        startError_ =
            QStringLiteral("no \"ready\" line; output: %1").arg(lines_.join(QLatin1Char('|')));
        return;
    }
    // Only lines of at least four words that start with "sensor" describe a sensor. A "tcp"
    // sensor's port is the text after the last colon of the fourth word; any other kind keeps that
    // word as its pty path. A fifth word, when present, is the link path.
    for (qsizetype i = 0; i < at; ++i) {
        const QStringList words = lines_[i].split(QLatin1Char(' '));
        if (words.size() < 4 || words[0] != QLatin1String("sensor"))
            continue;
        Sensor sensor;
        if (words[2] == QLatin1String("tcp"))
            sensor.port = static_cast<quint16>(words[3].section(QLatin1Char(':'), -1).toUInt());
        else
            sensor.ptyPath = words[3];
        if (words.size() >= 5)
            sensor.linkPath = words[4];
        sensors_[words[1].toInt()] = sensor;
    }
    // Event waits start after the ready line, so startup output never satisfies waitForLine.
    eventCursor_ = at + 1;
    ready_ = true;
}

SensorSim::~SensorSim()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    // A process still running after five seconds is killed, so the destructor does not hang on a
    // simulator that ignores SIGTERM.
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString SensorSim::programPath()
{
    return QStringLiteral(QUARVEL_BIN_DIR "/quarvel-sensor-sim");
}

quint16 SensorSim::tcpPort(int sensor) const
{
    const auto it = sensors_.find(sensor);
    return it == sensors_.end() ? 0 : it->second.port;
}

QString SensorSim::ptyPath(int sensor) const
{
    const auto it = sensors_.find(sensor);
    return it == sensors_.end() ? QString() : it->second.ptyPath;
}

QString SensorSim::linkPath(int sensor) const
{
    const auto it = sensors_.find(sensor);
    return it == sensors_.end() ? QString() : it->second.linkPath;
}

void SensorSim::readAvailable()
{
    // partial_ holds the bytes after the last newline, so a line split across two reads is joined
    // before it is added. A final line without a newline stays in partial_ and is never matched.
    partial_.append(process_.readAllStandardOutput());
    qsizetype newline = 0;
    while ((newline = partial_.indexOf('\n')) >= 0) {
        lines_.append(QString::fromUtf8(partial_.left(newline)));
        partial_.remove(0, newline + 1);
    }
}

template <typename Match> qsizetype SensorSim::waitFor(qsizetype from, int timeoutMs, Match match)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        readAvailable();
        for (qsizetype i = from; i < lines_.size(); ++i) {
            if (match(lines_[i]))
                return i;
        }
        // Lines already checked are not scanned again on the next round.
        from = std::max(from, lines_.size());
        if (process_.state() == QProcess::NotRunning || deadline.hasExpired())
            return -1;
        // The wait is at least 1 ms, so it stays positive when the deadline is all but spent; the
        // next round then sees hasExpired.
        process_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
}

QString SensorSim::control(const QString& line, int timeoutMs)
{
    // Reading first pushes all earlier output below `from`, so an older "ok" or "error" line
    // cannot be taken for this command's reply.
    readAvailable();
    const qsizetype from = lines_.size();
    process_.write(line.toUtf8() + '\n');
    process_.waitForBytesWritten(timeoutMs);
    const qsizetype at = waitFor(from, timeoutMs, [](const QString& l) {
        return l.startsWith(QLatin1String("ok ")) || l.startsWith(QLatin1String("error "));
    });
    return at < 0 ? QString() : lines_[at];
}

std::map<int, SensorSim::Counts> SensorSim::parseCounts(qsizetype from, qsizetype to) const
{
    std::map<int, Counts> counts;
    for (qsizetype i = from; i < to; ++i) {
        // counts N requests R frames F faulted X dropped D skipped S
        const QStringList w = lines_[i].split(QLatin1Char(' '));
        // A counts line needs exactly 12 words, with each value after its label. For example,
        // "counts 2 requests 5 frames 4 faulted 0 dropped 1 skipped 0" gives sensor 2 five
        // requests and four frames. Fields of a Counts that is never filled keep -1.
        if (w.size() != 12 || w[0] != QLatin1String("counts"))
            continue;
        Counts c;
        c.requests = w[3].toLongLong();
        c.frames = w[5].toLongLong();
        c.faulted = w[7].toLongLong();
        c.dropped = w[9].toLongLong();
        c.skipped = w[11].toLongLong();
        counts[w[1].toInt()] = c;
    }
    return counts;
}

std::map<int, SensorSim::Counts> SensorSim::counts(int timeoutMs)
{
    readAvailable();
    const qsizetype from = lines_.size();
    process_.write("counts\n");
    process_.waitForBytesWritten(timeoutMs);
    const qsizetype at =
        waitFor(from, timeoutMs, [](const QString& l) { return l == QLatin1String("ok counts"); });
    // The counts lines come before "ok counts", so they lie between from and at.
    return at < 0 ? std::map<int, Counts>{} : parseCounts(from, at);
}

bool SensorSim::waitForLine(const QString& prefix, int timeoutMs)
{
    const qsizetype at =
        waitFor(eventCursor_, timeoutMs, [&](const QString& l) { return l.startsWith(prefix); });
    if (at < 0)
        return false;
    // The next call searches only after this line.
    eventCursor_ = at + 1;
    return true;
}

std::map<int, SensorSim::Counts> SensorSim::stop(int timeoutMs)
{
    readAvailable();
    const qsizetype from = lines_.size();
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(timeoutMs)) {
            process_.kill();
            process_.waitForFinished(timeoutMs);
        }
    }
    // A second read collects what the process printed while exiting, which is where the final
    // counts lines are.
    readAvailable();
    return parseCounts(from, lines_.size());
}
