// The real program as a process: exit codes when the panel resource files are
// missing or broken, and a real window under Xvfb, closed with Ctrl+Q.
#include "support/find_window_script.h"
#include "ui/status_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
const char* const kResourceFiles[] = {"QuarvelV50.uir", "QuarvelConfV50.uir",
                                      "QuarvelPWCtrlV50.uir"};

// A program directory of its own: the executable and the three resource files.
class ProgramDirectory {
public:
    ProgramDirectory()
    {
        const QDir bin(QStringLiteral(QUARVEL_BIN_DIR));
        for (const char* name :
             {"quarvel", kResourceFiles[0], kResourceFiles[1], kResourceFiles[2]}) {
            const QString file = QString::fromLatin1(name);
            EXPECT_TRUE(QFile::copy(bin.filePath(file), dir_.filePath(file))) << name;
        }
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

struct Outcome {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1000;
};

Outcome RunProcess(const QString& program, const QStringList& arguments, const QString& directory,
                   int timeoutMs, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(directory);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    Outcome outcome;
    if (!process.waitForStarted(10000))
        return outcome;
    outcome.finished = process.waitForFinished(timeoutMs);
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished(5000);
        return outcome;
    }
    outcome.status = process.exitStatus();
    outcome.exitCode = process.exitCode();
    return outcome;
}

// Runs the program offscreen. A program that got as far as its window would
// wait in its event loop and not finish.
Outcome RunOffscreen(const ProgramDirectory& dir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return RunProcess(dir.path("quarvel"), {}, dir.path(), 20000, environment);
}

void ExpectStartRefused(const Outcome& outcome)
{
    ASSERT_TRUE(outcome.finished) << "the program went on to its event loop";
    EXPECT_EQ(outcome.status, QProcess::NormalExit);
    EXPECT_EQ(outcome.exitCode, 255); // -1
}
} // namespace

TEST(Process, aMissingResourceFileEndsTheProgramWithMinusOne)
{
    for (const char* missing : kResourceFiles) {
        SCOPED_TRACE(missing);
        ProgramDirectory dir;
        ASSERT_TRUE(QFile::remove(dir.path(missing)));
        ExpectStartRefused(RunOffscreen(dir));
    }
}

TEST(Process, anUnusableResourceFileEndsTheProgramWithMinusOne)
{
    for (const char* broken : kResourceFiles) {
        SCOPED_TRACE(broken);
        ProgramDirectory dir;
        QFile file(dir.path(broken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("\x01\x02 this is no panel file \xff\n");
        file.close();
        ExpectStartRefused(RunOffscreen(dir));
    }
    // Well-formed, but a control the program needs is missing.
    ProgramDirectory dir;
    QFile file(dir.path("QuarvelConfV50.uir"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray content = file.readAll();
    content.replace("name=\"SLOTP_NAME\"", "name=\"SLOTP_LABEL\"");
    file.resize(0);
    file.write(content);
    file.close();
    ExpectStartRefused(RunOffscreen(dir));
}

// The real window: started under Xvfb, found by its title, photographed,
// then closed with Ctrl+Q, which acts like the close box.
TEST(Process, realWindowShowsAndClosesWithCtrlQ)
{
    for (const char* tool : {"xvfb-run", "xdotool", "import"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is missing: run scripts/install-deps.sh";
    ProgramDirectory dir;
    const QString screenshot =
        QDir(QStringLiteral(QUARVEL_BIN_DIR)).absoluteFilePath("../quarvel-window.png");
    QFile::remove(screenshot);
    // A waiting search instead of a polling loop: a flood of short X
    // connections can make the X server refuse the program's own connection.
    const QString script =
        FindWindowShellFunction() +
        QStringLiteral(
            "cd \"$1\" || exit 91\n"
            "./quarvel & pid=$!\n"
            "wid=$(find_window '^Quarvel V5.0$' 30)\n"
            "[ -n \"$wid\" ] || { kill $pid; exit 92; }\n"
            "sleep 1\n"
            "import -window \"$wid\" \"$2\" || { kill $pid; exit 93; }\n"
            "xdotool windowfocus --sync \"$wid\"\n"
            "xdotool key --clearmodifiers ctrl+q\n"
            "for i in $(seq 1 200); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
            "if kill -0 $pid 2>/dev/null; then kill $pid; wait $pid; exit 94; fi\n"
            "wait $pid\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const Outcome outcome = RunProcess(QStringLiteral("xvfb-run"),
                                       {QStringLiteral("-a"), QStringLiteral("-s"),
                                        QStringLiteral("-screen 0 1024x768x24"),
                                        QStringLiteral("sh"), QStringLiteral("-c"), script,
                                        QStringLiteral("quarvel-window"), dir.path(), screenshot},
                                       dir.path(), 60000, environment);
    ASSERT_TRUE(outcome.finished) << "the program did not end after Ctrl+Q";
    EXPECT_EQ(outcome.status, QProcess::NormalExit);
    EXPECT_EQ(outcome.exitCode, 0);

    const QImage image(screenshot);
    ASSERT_FALSE(image.isNull()) << screenshot.toStdString();
    EXPECT_EQ(image.width(), 790);
    EXPECT_EQ(image.height(), 548 + kStatusLineHeight); // the status line below the panel
    // Not a blank picture: the menu bar and the panels draw in several colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3);
}
