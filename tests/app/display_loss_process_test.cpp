// The real program recording, ended from outside. Under an X server of its
// own that is killed under the run, the program ends the run as a stop does
// (every row whole, "run stop" in the event file, the demonstration's
// temporary folder gone) and ends with exit status 3, not with Qt's exit(1)
// from inside the cycle. SIGTERM and SIGINT end it as its close box does:
// the run as a stop, the panel settings saved, exit status 0. Settings files
// that are FIFOs, links to devices or far too large neither hold the window
// back nor get written through.
#include "core/configuration/config_file_layout.h"
#include "core/configuration/config_record.h"
#include "support/sensor_sim.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDisplayLostExitCode = 3;
const char* const kResourceFiles[] = {"QuarvelV50.uir", "QuarvelConfV50.uir",
                                      "QuarvelPWCtrlV50.uir"};

// An Xvfb of the test's own, on a display number it picks itself, so that
// other X servers on the machine do not matter.
class XServer {
public:
    XServer()
    {
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1024x768x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (server_.waitForReadyRead(15000))
            display_ = QLatin1Char(':') + QString::fromLatin1(server_.readLine()).trimmed();
    }
    ~XServer() { kill(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    QString display() const { return display_; }
    void kill()
    {
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.kill();
        server_.waitForFinished(5000);
    }

private:
    QProcess server_;
    QString display_;
};

// A program directory of its own: the program, the simulator and the panel files.
QString CopyProgram(const QString& to)
{
    const QDir bin(QStringLiteral(QUARVEL_BIN_DIR));
    for (const char* name : {"quarvel", "quarvel-sensor-sim", kResourceFiles[0], kResourceFiles[1],
                             kResourceFiles[2]}) {
        const QString file = QString::fromLatin1(name);
        EXPECT_TRUE(QFile::copy(bin.filePath(file), QDir(to).filePath(file))) << name;
    }
    return QDir(to).filePath(QStringLiteral("quarvel"));
}

QProcessEnvironment ProgramEnvironment(const QString& display, const QString& temp)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("TMPDIR"), temp);
    return environment;
}

bool XdoTool(const QString& display, const QStringList& arguments, QString* output = nullptr)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(30000)) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    if (output != nullptr)
        *output = QString::fromLatin1(tool.readAllStandardOutput()).trimmed().section('\n', 0, 0);
    return tool.exitCode() == 0;
}

// Data rows of an output file: the lines after its column line.
int DataRows(const QByteArray& content)
{
    const qsizetype columns = content.indexOf("\r\nDATE\tTIME\t");
    if (columns < 0)
        return 0;
    return static_cast<int>(content.mid(columns + 2).count('\n')) - 1;
}

QStringList OutputFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.dat")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Until `count` output files under folder hold at least three data rows each.
bool WaitForRows(const QString& folder, int count, const QProcess& program)
{
    for (int i = 0; i < 600 && program.state() == QProcess::Running; ++i) {
        const QStringList files = OutputFiles(folder);
        int ready = 0;
        for (const QString& path : files) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && DataRows(file.readAll()) >= 3)
                ++ready;
        }
        if (files.size() == count && ready == count)
            return true;
        QThread::msleep(100);
    }
    return false;
}

// The run's files, held open before the display goes: what the program wrote
// stays readable after it removed them (the demonstration removes its folder).
class HeldFiles {
public:
    explicit HeldFiles(const QString& outputFolder)
    {
        QStringList paths = OutputFiles(outputFolder);
        paths << QDir(outputFolder).filePath(QStringLiteral("QuarvelEvents.log"));
        for (const QString& path : paths) {
            auto file = std::make_unique<QFile>(path);
            EXPECT_TRUE(file->open(QIODevice::ReadOnly)) << path.toStdString();
            files_.push_back(std::move(file));
        }
    }
    // Path and whole content of each file, as the program left it.
    std::map<QString, QByteArray> contents()
    {
        std::map<QString, QByteArray> result;
        for (const auto& file : files_) {
            file->seek(0);
            result[file->fileName()] = file->readAll();
        }
        return result;
    }

private:
    std::vector<std::unique_ptr<QFile>> files_;
};

struct Ending {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString errors;
};

// Kills the X server under the running program and waits for its end.
Ending KillDisplayUnder(QProcess& program, XServer& server)
{
    server.kill();
    Ending ending;
    ending.finished = program.waitForFinished(30000);
    if (!ending.finished) {
        program.kill();
        program.waitForFinished(5000);
    }
    ending.status = program.exitStatus();
    ending.exitCode = program.exitCode();
    ending.errors = QString::fromLocal8Bit(program.readAllStandardError());
    return ending;
}

void ExpectDisplayLossEnd(const Ending& ending)
{
    ASSERT_TRUE(ending.finished) << "the program did not end without its display";
    EXPECT_EQ(ending.status, QProcess::NormalExit) << ending.errors.toStdString();
    EXPECT_EQ(ending.exitCode, kDisplayLostExitCode) << ending.errors.toStdString();
    EXPECT_FALSE(ending.errors.contains(QStringLiteral("double free")))
        << ending.errors.toStdString();
}

// Every output file ends with a whole row: CR LF line ends only, and the last
// row has as many fields as the column line. The event file has a time stamp
// on every line and ends its run with "run stop".
void ExpectRunEndedAsAStop(const std::map<QString, QByteArray>& files, int outputFiles)
{
    ASSERT_EQ(files.size(), static_cast<std::size_t>(outputFiles) + 1);
    const QRegularExpression stamped(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d) \S)"));
    for (const auto& [path, content] : files) {
        SCOPED_TRACE(path.toStdString());
        if (path.endsWith(QStringLiteral("QuarvelEvents.log"))) {
            ASSERT_TRUE(content.endsWith('\n'));
            const QStringList lines = QString::fromUtf8(content).split('\n', Qt::SkipEmptyParts);
            for (const QString& line : lines)
                EXPECT_TRUE(stamped.match(line).hasMatch()) << line.toStdString();
            const qsizetype start =
                lines.lastIndexOf(QRegularExpression(QStringLiteral(R"(\S+ run start: .*)")));
            const qsizetype stop =
                lines.lastIndexOf(QRegularExpression(QStringLiteral(R"(\S+ run stop(: .*)?)")));
            EXPECT_GE(start, 0);
            EXPECT_GT(stop, start) << content.toStdString();
            continue;
        }
        EXPECT_GE(DataRows(content), 3);
        ASSERT_TRUE(content.endsWith("\r\n"));
        EXPECT_EQ(content.count('\n'), content.count("\r\n"));
        const qsizetype columns = content.indexOf("DATE\tTIME\t");
        const QByteArray columnLine =
            content.mid(columns, content.indexOf('\n', columns) - columns);
        const QByteArray lastRow = content.chopped(2).split('\n').back();
        EXPECT_EQ(lastRow.count('\t'), columnLine.count('\t')) << lastRow.toStdString();
    }
}

class DisplayLoss : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                << tool << " is missing: run scripts/install-deps.sh";
        ASSERT_FALSE(server_.display().isEmpty()) << "Xvfb named no display";
        ASSERT_TRUE(QDir().mkpath(temp()));
        program_.setProcessChannelMode(QProcess::SeparateChannels);
    }
    void TearDown() override
    {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(5000);
        }
    }
    QString temp() const { return root_.filePath(QStringLiteral("tmp")); }

    QTemporaryDir root_;
    XServer server_;
    QProcess program_;
};

// The demonstration (polling, three sensors, one of them serial) in a
// temporary folder under TMPDIR, named as QTemporaryDir names it.
TEST_F(DisplayLoss, theDemonstrationStopsItsRunAndRemovesItsFolder)
{
    const QString quarvel = CopyProgram(root_.path());
    program_.setProcessEnvironment(ProgramEnvironment(server_.display(), temp()));
    program_.start(quarvel, {QStringLiteral("--demo")});
    ASSERT_TRUE(program_.waitForStarted(10000));
    ASSERT_TRUE(WaitForRows(temp(), 3, program_)) << "no rows from the three sensors";
    const QStringList demo = QDir(temp()).entryList({QStringLiteral("Quarvel-*")}, QDir::Dirs);
    ASSERT_EQ(demo.size(), 1);
    HeldFiles held(QDir(temp()).filePath(demo.front() + QStringLiteral("/output")));

    ExpectDisplayLossEnd(KillDisplayUnder(program_, server_));
    ExpectRunEndedAsAStop(held.contents(), 3);
    EXPECT_TRUE(QDir(temp()).entryList({QStringLiteral("Quarvel-*")}, QDir::Dirs).isEmpty())
        << "the demonstration's temporary folder is left behind";
}

// A stream run of a TCP and a serial sensor: its end stops the streams at the
// sensors, which on a serial link gives way to events (that must not happen
// any more once the display is gone).
TEST_F(DisplayLoss, aStreamRunStopsWithEveryRowWhole)
{
    const QString link = root_.filePath(QStringLiteral("sensor-pty"));
    SensorSim sim({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--check-text"),
                   QStringLiteral("Press"), QStringLiteral("--rate"), QStringLiteral("50"),
                   QStringLiteral("--serial"), QStringLiteral("--link"), link,
                   QStringLiteral("--check-text"), QStringLiteral("Kiln")});
    ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();

    const QString bin = root_.filePath(QStringLiteral("bin"));
    const QString output = root_.filePath(QStringLiteral("output"));
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(output));
    const QString quarvel = CopyProgram(bin);
    ConfigRecord record = DefaultConfigRecord();
    SensorSettings& press = record.sensors[0];
    press.name = "Press";
    press.enable = 1;
    press.protocol = 1;
    press.ipAddress = "127.0.0.1";
    press.portNumber = std::to_string(sim.tcpPort(1));
    SensorSettings& kiln = record.sensors[1];
    kiln.name = "Kiln";
    kiln.enable = 1;
    kiln.protocol = 0;
    kiln.comPort = 1;
    kiln.baudRateIndex = 4; // 115200
    record.output.saveData = 1;
    record.output.directory = output.toStdString();
    record.output.automaticName = 1;
    record.output.dataSave.fill(1);
    record.recordMode.mode = 2;
    ASSERT_GE(SaveConfigRecordToFile(
                  record, QDir(bin).filePath(QStringLiteral("StartupFile.cfg")).toStdString()),
              0);
    QFile comPorts(QDir(bin).filePath(QStringLiteral("ComPorts.cfg")));
    ASSERT_TRUE(comPorts.open(QIODevice::WriteOnly));
    comPorts.write("[COM PORTS]\nCOM1 = \"" + link.toUtf8() + "\"\n");
    comPorts.close();

    program_.setProcessEnvironment(ProgramEnvironment(server_.display(), temp()));
    program_.setWorkingDirectory(bin);
    program_.start(quarvel, {});
    ASSERT_TRUE(program_.waitForStarted(10000));
    QString window;
    ASSERT_TRUE(XdoTool(server_.display(),
                        {QStringLiteral("search"), QStringLiteral("--sync"),
                         QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                         QStringLiteral("^Quarvel V5.0$")},
                        &window) &&
                !window.isEmpty())
        << "the main window did not appear";
    XdoTool(server_.display(), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    XdoTool(server_.display(), {QStringLiteral("key"), QStringLiteral("F5")}); // Start recording
    ASSERT_TRUE(WaitForRows(output, 2, program_)) << "no rows from the two sensors";
    HeldFiles held(output);

    ExpectDisplayLossEnd(KillDisplayUnder(program_, server_));
    ExpectRunEndedAsAStop(held.contents(), 2);
}

// Whether the process has a handler for the signal (/proc/PID/status, SigCgt):
// the program has one once its window is up.
bool CatchesSignal(qint64 pid, int number)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (number - 1) & 1) != 0;
    }
    return false;
}

QProcessEnvironment OffscreenEnvironment(const QString& temp)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), temp);
    return environment;
}

Ending SignalAndWait(QProcess& program, int number)
{
    Ending ending;
    if (::kill(static_cast<pid_t>(program.processId()), number) != 0)
        return ending;
    ending.finished = program.waitForFinished(30000);
    if (!ending.finished) {
        program.kill();
        program.waitForFinished(5000);
    }
    ending.status = program.exitStatus();
    ending.exitCode = program.exitCode();
    ending.errors = QString::fromLocal8Bit(program.readAllStandardError());
    return ending;
}

void ExpectCleanEnd(const Ending& ending)
{
    ASSERT_TRUE(ending.finished) << "the program did not end on the signal";
    EXPECT_EQ(ending.status, QProcess::NormalExit) << ending.errors.toStdString();
    EXPECT_EQ(ending.exitCode, 0) << ending.errors.toStdString();
}

// The demonstration records at once; SIGTERM or SIGINT ends its run as a
// stop, with every row whole and "run stop" in the event file.
TEST(StopSignal, sigtermAndSigintEndARunAsAStop)
{
    for (const int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number);
        QTemporaryDir root;
        const QString temp = root.filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(temp));
        QProcess program;
        program.setProcessEnvironment(OffscreenEnvironment(temp));
        program.start(CopyProgram(root.path()), {QStringLiteral("--demo")});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(WaitForRows(temp, 3, program)) << "no rows from the three sensors";
        const QStringList demo = QDir(temp).entryList({QStringLiteral("Quarvel-*")}, QDir::Dirs);
        ASSERT_EQ(demo.size(), 1);
        HeldFiles held(QDir(temp).filePath(demo.front() + QStringLiteral("/output")));

        ExpectCleanEnd(SignalAndWait(program, number));
        ExpectRunEndedAsAStop(held.contents(), 3);
    }
}

// Without a run: SIGTERM saves the panel settings as the close box does.
TEST(StopSignal, sigtermSavesThePanelSettings)
{
    QTemporaryDir root;
    const QString quarvel = CopyProgram(root.path());
    // Not the demonstration: a start-up configuration is there.
    ASSERT_GE(
        SaveConfigRecordToFile(DefaultConfigRecord(),
                               root.filePath(QStringLiteral("StartupFile.cfg")).toStdString()),
        0);
    QProcess program;
    program.setProcessEnvironment(OffscreenEnvironment(root.path()));
    program.start(quarvel, {});
    ASSERT_TRUE(program.waitForStarted(10000));
    for (int i = 0; i < 300 && !CatchesSignal(program.processId(), SIGTERM); ++i)
        QThread::msleep(100);
    ASSERT_TRUE(CatchesSignal(program.processId(), SIGTERM));

    ExpectCleanEnd(SignalAndWait(program, SIGTERM));
    QFile settings(root.filePath(QStringLiteral("PanelSettings.cfg")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << "the panel settings were not saved";
    EXPECT_TRUE(settings.readAll().contains("FILE TYPE: = \"Panel Settings\""));
}

// FIFOs as ComPorts.cfg, Options.cfg and Publishing.cfg, a link to a device as
// PanelSettings.cfg and a start-up configuration of 5 MiB: the window comes
// up, each file is named on standard error, and at the end nothing was
// written through the link.
TEST(HostileFiles, settingsFilesThatAreNotRegularOrTooLargeAreNamedAndLeftAlone)
{
    QTemporaryDir root;
    const QString quarvel = CopyProgram(root.path());
    for (const char* name : {"ComPorts.cfg", "Options.cfg", "Publishing.cfg"})
        ASSERT_EQ(
            ::mkfifo(root.filePath(QString::fromLatin1(name)).toLocal8Bit().constData(), 0600), 0);
    const QByteArray panelSettings =
        root.filePath(QStringLiteral("PanelSettings.cfg")).toLocal8Bit();
    ASSERT_EQ(::symlink("/dev/null", panelSettings.constData()), 0);
    QFile startup(root.filePath(QStringLiteral("StartupFile.cfg")));
    ASSERT_TRUE(startup.open(QIODevice::WriteOnly));
    startup.write(QByteArray(5 * 1024 * 1024, ';'));
    startup.close();

    QProcess program;
    program.setProcessEnvironment(OffscreenEnvironment(root.path()));
    program.start(quarvel, {});
    ASSERT_TRUE(program.waitForStarted(10000));
    for (int i = 0; i < 300 && !CatchesSignal(program.processId(), SIGTERM); ++i)
        QThread::msleep(100);
    ASSERT_TRUE(CatchesSignal(program.processId(), SIGTERM)) << "the window did not come up";

    const Ending ending = SignalAndWait(program, SIGTERM);
    ExpectCleanEnd(ending);
    for (const char* told :
         {"ComPorts.cfg is not a regular file", "Options.cfg is not a regular file",
          "Publishing.cfg is not a regular file", "PanelSettings.cfg is not a regular file",
          "StartupFile.cfg is larger than 4096 KiB"})
        EXPECT_TRUE(ending.errors.contains(QString::fromLatin1(told)))
            << told << "\n"
            << ending.errors.toStdString();
    struct stat link = {};
    ASSERT_EQ(::lstat(panelSettings.constData(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link was replaced or written through";
}

} // namespace
