// Many headless recorders publishing into one local mosquitto broker with one
// subscriber: readings per second end to end, the recorders' CPU per reading
// without publishing, with one message per reading and with batching (the
// differences are the publisher's), and the readings lost (output file rows
// that never reached the subscriber).
//
//   publish_fanin [seconds=20] [recorders=16] [sensors=8] [frames/s=100]
//   publish_fanin 20 1 8 1000     eight sensors at 1000 frames/s
#include "../tests/publish/mqtt_test_broker.h"
#include "core/configuration/config_file_layout.h"
#include "core/configuration/config_record.h"
#include "core/ini/ini_store.h"
#include "core/runtime/event_loop.h"
#include "support/sensor_sim.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <set>
#include <tuple>

namespace {

// One simulator and one recorder process per station; the recorder is declared after the
// simulator, so it is destroyed first when a station goes.
struct Station {
    std::unique_ptr<SensorSim> sim;
    std::unique_ptr<QProcess> recorder;
    std::string dir;
};

// Reads this process's utime and stime in clock ticks from the Linux /proc stat line and turns
// them into seconds; it returns 0 when the file cannot be opened.
double CpuSeconds(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields are split after the last ')' because the command name in parentheses may hold
    // spaces; the +2 skips the ") " that follows it.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Counts the data rows of every .dat file in the folder: the lines after the title line that
// begins with DATE and TIME.
std::size_t RowsIn(const std::string& folder)
{
    std::size_t rows = 0;
    const QDir dir(QString::fromStdString(folder));
    for (const QString& name : dir.entryList({"*.dat"}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        // The header ends with the title line; body starts just past that line's own CRLF, at the
        // first data row.
        const qsizetype titles = bytes.indexOf("\r\nDATE\tTIME\t");
        const qsizetype body = bytes.indexOf("\r\n", titles + 2) + 2;
        // Only CRLF-terminated lines are counted, so a row still being written without its line
        // end does not count yet.
        rows += static_cast<std::size_t>(bytes.mid(body).count("\r\n"));
    }
    return rows;
}

struct Figures {
    // Measured by a QElapsedTimer around the sleep, so it is slightly more than the seconds asked
    // for.
    double seconds = 0;
    double cpu = 0;           // the recorders' CPU seconds in the measured window
    std::size_t received = 0; // reading messages received in the window
    std::size_t rows = 0;     // output file rows of the whole run
    std::size_t unique = 0;   // distinct (topic, seq) readings received in the whole run
    std::size_t duplicates = 0;
    std::size_t windowRows = 0; // rows written in the measured window
    double drainSeconds = 0;    // from the stop until the subscriber has every reading
};

// The readings received on the topics under a prefix: one per message, or
// the array of a batch; each known by (topic, run, seq).
struct Tally {
    std::size_t readings = 0;
    std::size_t duplicates = 0;
    // A reading whose (topic, run, seq) is already here fails the insert and counts as a
    // duplicate, so seen.size() is the number of distinct readings.
    std::set<std::tuple<std::string, std::string, qint64>> seen;
};

// Scans every message the subscriber has kept so far, so each call grows more costly as the run
// goes on; callers take differences of its totals.
Tally Count(MqttSubscriber& subscriber, const std::string& prefix)
{
    Tally t;
    for (const MqttMessage& m : subscriber.messages()) {
        // rfind with position 0 is a starts-with test; only per-sensor topics under this phase's
        // prefix are taken, which keeps one phase's messages out of another's counts.
        if (m.topic.rfind(prefix, 0) != 0 || m.topic.find("/Sensor ") == std::string::npos)
            continue;
        const QJsonObject o =
            QJsonDocument::fromJson(QByteArray::fromStdString(m.payload)).object();
        const std::string run = o.value("run").toString().toStdString();
        const auto take = [&](const QJsonObject& reading) {
            ++t.readings;
            if (!t.seen.insert({m.topic, run, reading.value("seq").toInteger()}).second)
                ++t.duplicates;
        };
        // A batch carries its readings in an array under one run value; a single message is itself
        // the reading.
        if (o.contains("readings"))
            for (const QJsonValue& r : o.value("readings").toArray())
                take(r.toObject());
        else
            take(o);
    }
    return t;
}

enum class Mode { Plain, Publish, Batched };

// Starts one simulator and one recorder per station, lets them run for 3 s, measures a window of
// `seconds`, stops them, then waits for the subscriber to stop receiving.
Figures RunPhase(Mode mode, int seconds, int recorders, int sensors, int rate, TestBroker& broker,
                 MqttSubscriber& subscriber, const QString& base)
{
    const bool publish = mode != Mode::Plain;
    const char* name = mode == Mode::Plain ? "plain" : mode == Mode::Publish ? "pub" : "batch";
    // The station names below begin with the same "plain-", "pub-" or "batch-" as this prefix,
    // which is how Count tells the phases apart.
    const std::string prefix = std::string("bench/") + name + "-";
    std::vector<Station> stations(static_cast<std::size_t>(recorders));
    for (int r = 0; r < recorders; ++r) {
        Station& st = stations[static_cast<std::size_t>(r)];
        QStringList args = {"--signal", "counter", "--rate", QString::number(rate)};
        for (int s = 0; s < sensors; ++s)
            args << "--tcp"
                 << "0";
        st.sim = std::make_unique<SensorSim>(args);
        if (!st.sim->isReady()) {
            std::fprintf(stderr, "simulator: %s\n", st.sim->startError().toUtf8().constData());
            std::exit(1);
        }
        st.dir = (base + QString("/%1-%2").arg(name).arg(r)).toStdString();
        QDir().mkpath(QString::fromStdString(st.dir + "/out"));
        IniText ports = Ini_New(0);
        Ini_PutString(ports, "COM PORTS", "COM99", "/dev/null");
        Ini_WriteToFile(ports, st.dir + "/ComPorts.cfg");
        Ini_Dispose(ports);
        QFile settings(QString::fromStdString(st.dir + "/Publishing.cfg"));
        settings.open(QIODevice::WriteOnly);
        // Batching = 1 is written only in batched mode; both publishing modes get their queue
        // directory inside the station's folder.
        settings.write(("[PUBLISHING]\nQueueDirectory = \"" + st.dir + "/queue\"\n" +
                        (mode == Mode::Batched ? "Batching = 1\n" : ""))
                           .c_str());
        settings.close();
        ConfigRecord record = DefaultConfigRecord();
        for (int s = 0; s < kSensorSlots; ++s) {
            SensorSettings& sensor = record.sensors[static_cast<std::size_t>(s)];
            // Only the first `sensors` slots are enabled, each pointed at the loopback port of its
            // own simulator sensor.
            sensor.enable = s < sensors ? 1 : 0;
            sensor.protocol = 1;
            sensor.ipAddress = "127.0.0.1";
            sensor.portNumber = std::to_string(st.sim->tcpPort(s + 1));
        }
        record.output.saveData = 1;
        record.output.manualName = 0;
        record.output.automaticName = 1;
        record.output.directory = st.dir + "/out";
        record.output.extension = "dat";
        record.output.dataSave.fill(1);
        record.recordMode = {2, 1, 0};
        SaveConfigRecordToFile(record, st.dir + "/station.cfg");
        QStringList arguments = {QString::fromStdString(st.dir + "/station.cfg")};
        // Only the publishing modes get the broker URL and a station name; plain recorders only
        // write their files.
        if (publish)
            arguments << "--publish" << QString("mqtt://127.0.0.1:%1/bench").arg(broker.plainPort())
                      << "--station" << QString("%1-station%2").arg(name).arg(r);
        st.recorder = std::make_unique<QProcess>();
        st.recorder->setProcessChannelMode(QProcess::ForwardedOutputChannel);
        st.recorder->start(QStringLiteral(QUARVEL_BIN_DIR "/quarvel-recorder"), arguments);
    }
    // The recorders were started without waiting; the 3 s give them time to connect and stream
    // before the baselines are taken.
    QThread::sleep(3); // connected and streaming
    const auto cpuNow = [&] {
        double cpu = 0;
        for (Station& st : stations)
            cpu += CpuSeconds(st.recorder->processId());
        return cpu;
    };
    Figures f;
    const auto rowsNow = [&] {
        std::size_t rows = 0;
        for (Station& st : stations)
            rows += RowsIn(st.dir + "/out");
        return rows;
    };
    // Baselines are taken just before the window, so rows, CPU and received readings from start-up
    // are left out of the window figures.
    const std::size_t rows0 = rowsNow();
    const double cpu0 = cpuNow();
    const std::size_t received0 = Count(subscriber, prefix).readings;
    QElapsedTimer clock;
    clock.start();
    QThread::sleep(static_cast<unsigned long>(seconds));
    f.cpu = cpuNow() - cpu0;
    f.received = Count(subscriber, prefix).readings - received0;
    f.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    f.windowRows = rowsNow() - rows0;
    QElapsedTimer drain;
    drain.start();
    // All recorders are asked to terminate first and only then waited on, each for at most 30 s,
    // so they stop side by side.
    for (Station& st : stations)
        st.recorder->terminate();
    for (Station& st : stations)
        st.recorder->waitForFinished(30000);
    // These rows cover the whole run, warm-up and shutdown included, and are compared with the
    // distinct readings received over the whole run.
    for (Station& st : stations)
        f.rows += RowsIn(st.dir + "/out");
    if (publish) {
        // Until nothing more comes.
        std::size_t last = 0;
        // Polls once a second until the count stays the same over a sleep; drainSeconds keeps the
        // time of the last growth, e.g. counts 900, 1000, 1000 seen at 0.1 s, 1.1 s and 2.1 s give
        // 1.1 s.
        for (std::size_t now = Count(subscriber, prefix).readings; now != last;
             now = Count(subscriber, prefix).readings) {
            last = now;
            f.drainSeconds = static_cast<double>(drain.nsecsElapsed()) / 1e9;
            QThread::sleep(1);
        }
        const Tally t = Count(subscriber, prefix);
        f.unique = t.seen.size();
        f.duplicates = t.duplicates;
    }
    return f;
}

} // namespace

int main(int argc, char* argv[])
{
    ChooseEventLoop();
    QCoreApplication app(argc, argv);
    EventLoopChosen();
    // std::atoi makes a non-numeric argument 0; a missing one takes the default.
    const auto arg = [&](int i, int fallback) { return argc > i ? std::atoi(argv[i]) : fallback; };
    const int seconds = arg(1, 20), recorders = arg(2, 16), sensors = arg(3, 8), rate = arg(4, 100);
    TestBroker broker;
    if (broker.plainPort() <= 0) {
        std::fprintf(stderr, "broker: %s\n", broker.error().c_str());
        return 1;
    }
    // One subscriber on "bench/#" serves every phase; the phases are told apart only by topic
    // prefix.
    MqttSubscriber subscriber(broker.plainPort(), "bench/#", "bench-subscriber");
    if (!subscriber.waitSubscribed()) {
        std::fprintf(stderr, "the subscriber could not subscribe\n");
        return 1;
    }
    QTemporaryDir base;
    std::printf("%d recorders x %d sensors at %d frames/s (%d readings/s offered), %d s each\n",
                recorders, sensors, rate, recorders * sensors * rate, seconds);
    const Figures plain =
        RunPhase(Mode::Plain, seconds, recorders, sensors, rate, broker, subscriber, base.path());
    // CPU microseconds per row written in the window; the publishing modes are set against this
    // figure.
    const double plainPerReading = plain.cpu / static_cast<double>(plain.windowRows) * 1e6;
    std::printf("without publishing: %.0f readings/s recorded, %.1f us CPU per reading\n",
                static_cast<double>(plain.windowRows) / plain.seconds, plainPerReading);
    bool allDelivered = true;
    for (const Mode mode : {Mode::Publish, Mode::Batched}) {
        const Figures pub =
            RunPhase(mode, seconds, recorders, sensors, rate, broker, subscriber, base.path());
        const double pubPerReading = pub.cpu / static_cast<double>(pub.windowRows) * 1e6;
        std::printf("%s:\n", mode == Mode::Publish ? "one message per reading"
                                                   : "batching (100 ms or 100 readings)");
        std::printf("  recorded %.0f readings/s; received by the subscriber %.0f readings/s\n",
                    static_cast<double>(pub.windowRows) / pub.seconds,
                    static_cast<double>(pub.received) / pub.seconds);
        // The publisher's share is the difference from plain per reading; e.g. 5 us extra at 16000
        // rows/s over 16 recorders gives 5e-6 x 16000 / 16 x 100 = 0.5 % of a core.
        std::printf("  recorder CPU per reading %.1f us; publisher %.1f us per reading "
                    "(%.1f %% of one core per recorder)\n",
                    pubPerReading, pubPerReading - plainPerReading,
                    (pubPerReading - plainPerReading) * 1e-6 * static_cast<double>(pub.windowRows) /
                        pub.seconds / recorders * 100.0);
        std::printf("  the subscriber had every reading %.1f s after the recorders were stopped\n",
                    pub.drainSeconds);
        std::printf("  rows written %zu, readings received %zu (%zu duplicates), lost %lld\n",
                    pub.rows, pub.unique, pub.duplicates,
                    static_cast<long long>(pub.rows) - static_cast<long long>(pub.unique));
        // The exit status is 1 unless, in both publishing modes, the distinct readings received
        // equal the rows written.
        allDelivered = allDelivered && pub.rows == pub.unique;
    }
    return allDelivered ? 0 : 1;
}
