// The real program's command line and start-up messages as a process:
// --help and --version without a display, unknown arguments, the one line on
// standard error about a missing or damaged panel resource file, the
// installed form's folders, and the demonstration recording at once.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <map>

namespace {
const char* const kResourceFiles[] = {"QuarvelV50.uir", "QuarvelConfV50.uir",
                                      "QuarvelPWCtrlV50.uir"};

QString BinFile(const char* name)
{
    return QDir(QStringLiteral(QUARVEL_BIN_DIR)).filePath(QString::fromLatin1(name));
}

void Copy(const char* name, const QString& to)
{
    ASSERT_TRUE(QDir().mkpath(to));
    const QString target = QDir(to).filePath(QString::fromLatin1(name));
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(BinFile(name), target)) << name;
}

struct Result {
    bool finished = false;
    int exitCode = -1000;
    QString out;
    QString err;
};

// No display at all: QT_QPA_PLATFORM=xcb without DISPLAY fails in any
// QApplication, so an answer proves that none was made.
QProcessEnvironment Environment(bool display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       display ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
    return environment;
}

Result RunQuarvel(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment, int timeoutMs = 20000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Result result;
    if (!process.waitForStarted(10000))
        return result;
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
} // namespace

TEST(CommandLine, helpAndVersionAnswerWithoutADisplay)
{
    const QString quarvel = BinFile("quarvel");
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const Result help = RunQuarvel(quarvel, {QString::fromLatin1(option)}, Environment(false));
        ASSERT_TRUE(help.finished);
        EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: quarvel")));
        EXPECT_TRUE(help.out.contains(QStringLiteral("--demo")));
        EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
    }
    for (const char* option : {"--version", "-v"}) {
        SCOPED_TRACE(option);
        const Result version =
            RunQuarvel(quarvel, {QString::fromLatin1(option)}, Environment(false));
        ASSERT_TRUE(version.finished);
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out, QStringLiteral("quarvel 5.0\n"));
    }
}

// Without a display the program says so and how to record without one,
// instead of Qt's abort; with QT_QPA_PLATFORM unset as well as set to xcb.
TEST(CommandLine, withoutADisplayTheProgramSaysHowToRecordWithoutOne)
{
    QProcessEnvironment unset = Environment(false);
    unset.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const QProcessEnvironment& environment : {Environment(false), unset}) {
        for (const QStringList& arguments :
             {QStringList{}, QStringList{QStringLiteral("--demo")}}) {
            const Result result = RunQuarvel(BinFile("quarvel"), arguments, environment);
            ASSERT_TRUE(result.finished);
            EXPECT_EQ(result.exitCode, 4) << result.err.toStdString();
            EXPECT_TRUE(result.err.startsWith(QStringLiteral("quarvel: no display:")))
                << result.err.toStdString();
            EXPECT_TRUE(result.err.contains(QStringLiteral("quarvel-recorder CONFIG.cfg")));
        }
    }
}

TEST(CommandLine, anUnknownArgumentIsRefusedBeforeAnyWindow)
{
    const Result result =
        RunQuarvel(BinFile("quarvel"), {QStringLiteral("--demmo")}, Environment(true));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.endsWith(
        QStringLiteral("quarvel: unknown argument --demmo (quarvel --help lists them)\n")))
        << result.err.toStdString();
}

// Each broken resource file ends the program with -1 and one line that names
// the file and what is wrong with it; the installed form names its share folder.
TEST(CommandLine, aMissingOrDamagedResourceFileIsNamedOnOneLine)
{
    struct Case {
        const char* what;
        bool installed;
        const char* file;
        QByteArray content; // empty: the file is removed
        QString expected;   // after "quarvel: panel resource file <path> "
    };
    const Case cases[] = {
        {"missing", false, "QuarvelConfV50.uir", {}, QStringLiteral("is missing")},
        {"garbage", false, "QuarvelPWCtrlV50.uir", "\x01\x02 no panel file\n",
         QStringLiteral("is damaged: ")},
        {"installed, missing", true, "QuarvelV50.uir", {}, QStringLiteral("is missing")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        const QString bin = root.filePath(QStringLiteral("bin"));
        const QString resources =
            c.installed ? root.filePath(QStringLiteral("share/quarvel")) : bin;
        Copy("quarvel", bin);
        for (const char* name : kResourceFiles)
            Copy(name, resources);
        const QString broken = QDir(resources).filePath(QString::fromLatin1(c.file));
        if (c.content.isEmpty()) {
            ASSERT_TRUE(QFile::remove(broken));
        } else {
            QFile file(broken);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.content);
        }
        QProcessEnvironment environment = Environment(true);
        environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        const Result result =
            RunQuarvel(QDir(bin).filePath(QStringLiteral("quarvel")), {}, environment);
        ASSERT_TRUE(result.finished) << "the program went on to its event loop";
        EXPECT_EQ(result.exitCode, 255);
        const QString where = resources;
        const QString prefix = QStringLiteral("quarvel: panel resource file ") +
                               QDir(where).filePath(QString::fromLatin1(c.file)) +
                               QLatin1Char(' ') + c.expected;
        // Qt may add its own warnings; the program says one line.
        const QStringList ours = result.err.split(QLatin1Char('\n'))
                                     .filter(QRegularExpression(QStringLiteral("^quarvel: ")));
        ASSERT_EQ(ours.size(), 1) << result.err.toStdString();
        EXPECT_TRUE(ours.front().startsWith(prefix)) << result.err.toStdString();
    }
}

TEST(CommandLine, theInstalledFormReadsShareAndKeepsItsFilesInTheXdgFolder)
{
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    const QString share = root.filePath(QStringLiteral("usr/share/quarvel"));
    Copy("quarvel", bin);
    for (const char* name : kResourceFiles)
        Copy(name, share);
    // A damaged password panel file stops the start after the main file was
    // read from the share folder and the settings directory was made.
    QFile broken(QDir(share).filePath(QStringLiteral("QuarvelPWCtrlV50.uir")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("<ui>");
    broken.close();
    QProcessEnvironment environment = Environment(true);
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("xdg")));
    const Result result =
        RunQuarvel(QDir(bin).filePath(QStringLiteral("quarvel")), {}, environment);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_TRUE(result.err.contains(QStringLiteral("quarvel: panel resource file ") +
                                    broken.fileName() + QStringLiteral(" is damaged")))
        << result.err.toStdString();
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("xdg/quarvel"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("home/.config"))));
}

// The demonstration records three simulated sensors at once into its own
// temporary folder; the program directory it runs from gets nothing.
TEST(CommandLine, theDemoRecordsAtOnceAndLeavesTheOperatorsFilesAlone)
{
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("bin"));
    const QString temp = root.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    Copy("quarvel", bin);
    Copy("quarvel-sensor-sim", bin);
    for (const char* name : kResourceFiles)
        Copy(name, bin);
    QProcessEnvironment environment = Environment(true);
    environment.insert(QStringLiteral("TMPDIR"), temp);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QDir(bin).filePath(QStringLiteral("quarvel")), {QStringLiteral("--demo")});
    ASSERT_TRUE(process.waitForStarted(10000));

    // Rows arrive once a second for each sensor.
    auto rowsPerFile = [&temp] {
        std::map<QString, int> rows;
        QDirIterator it(temp, {QStringLiteral("*.dat")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                rows[file.fileName()] = static_cast<int>(file.readAll().count('\n'));
        }
        return rows;
    };
    // Each file gets three more rows after the first look: rows keep coming.
    std::map<QString, int> first;
    bool enough = false;
    for (int i = 0; i < 300 && !enough && process.state() == QProcess::Running; ++i) {
        QThread::msleep(100);
        const auto rows = rowsPerFile();
        if (rows.size() != 3)
            continue;
        if (first.empty())
            first = rows;
        enough = true;
        for (const auto& [file, count] : rows)
            enough = enough && count >= first[file] + 3;
    }
    EXPECT_TRUE(enough) << "no rows from three sensors within 30 s";
    EXPECT_EQ(process.state(), QProcess::Running);
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    for (const char* file : {"StartupFile.cfg", "PanelSettings.cfg", "ComPorts.cfg", "pwprt.zip",
                             "Options.cfg", "Publishing.cfg"})
        EXPECT_FALSE(QFileInfo::exists(QDir(bin).filePath(QString::fromLatin1(file)))) << file;
}
