// The real program under Xvfb in its demonstration (three simulated sensors,
// recording as soon as the window shows): the status line during the run and
// the trends window opened with Ctrl+T are photographed into
// build/screenshots/, then the program is closed with Ctrl+Q. And --view on
// a damaged output file: the viewer opens on it and says which line.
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

int Colours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

// Runs the shell `script` with `arguments` ($0, $1, ...) on a display of its
// own, the program on the xcb platform: the script's exit code, or -1 when it
// did not end normally within 90 s (the program not ending after Ctrl+Q).
int RunUnderXvfb(const QString& script, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("xvfb-run"),
                  QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                              QStringLiteral("-screen 0 1280x900x24"), QStringLiteral("sh"),
                              QStringLiteral("-c"), FindWindowShellFunction() + script} +
                      arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(90000)) {
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(TrendsProcess, statusLineAndTrendsWindowDuringADemoRun)
{
    for (const char* tool : {"xvfb-run", "xdotool", "import"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is missing: run scripts/install-deps.sh";
    const QDir bin(QStringLiteral(QUARVEL_BIN_DIR));
    const QString shots = bin.absoluteFilePath(QStringLiteral("../screenshots"));
    ASSERT_TRUE(QDir().mkpath(shots));
    const QString mainShot = shots + QStringLiteral("/status-line-during-run.png");
    const QString trendShot = shots + QStringLiteral("/trends-window-during-run.png");
    QFile::remove(mainShot);
    QFile::remove(trendShot);
    const QString script = QStringLiteral(
        "\"$1/quarvel\" --demo & pid=$!\n"
        "wid=$(find_window '^Quarvel V5.0' 30)\n"
        "[ -n \"$wid\" ] || { kill $pid; exit 92; }\n"
        "sleep 4\n"
        "import -window \"$wid\" \"$2\" || { kill $pid; exit 93; }\n"
        "xdotool windowfocus --sync \"$wid\"\n"
        "xdotool key --clearmodifiers ctrl+t\n"
        "tid=$(find_window '^Trends$' 20)\n"
        "[ -n \"$tid\" ] || { kill $pid; exit 94; }\n"
        "sleep 3\n"
        "import -window \"$tid\" \"$3\" || { kill $pid; exit 95; }\n"
        "xdotool windowfocus --sync \"$wid\"\n"
        "xdotool key --clearmodifiers ctrl+q\n"
        "for i in $(seq 1 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
        "if kill -0 $pid 2>/dev/null; then kill $pid; wait $pid; exit 96; fi\n"
        "wait $pid\n");
    EXPECT_EQ(RunUnderXvfb(script, {QStringLiteral("quarvel-trends"), bin.absolutePath(), mainShot,
                                    trendShot}),
              0);

    const QImage main(mainShot);
    ASSERT_FALSE(main.isNull()) << mainShot.toStdString();
    EXPECT_EQ(main.height(), 548 + kStatusLineHeight);
    const QImage trends(trendShot);
    ASSERT_FALSE(trends.isNull()) << trendShot.toStdString();
    EXPECT_GT(Colours(trends), 8); // axes, sixteen channel colours, controls
}

// `quarvel --demo --view FILE` (the demonstration keeps the program's own
// folder untouched): the viewer window shows on the file while the run
// records, and a box names the damaged line.
TEST(TrendsProcess, viewOpensTheRecordingViewerAndNamesADamagedLine)
{
    for (const char* tool : {"xvfb-run", "xdotool", "import"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is missing: run scripts/install-deps.sh";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("run_Pump.dat"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("\tData Monitoring Results \r\n\r\nSensor:\tPump\r\n\r\nDATE\tTIME\tData1\t\r\n");
    for (int i = 0; i < 50; ++i)
        out.write(QStringLiteral("12-17-2026\t10:00:%1\t%2\t\r\n")
                      .arg(i, 2, 10, QLatin1Char('0'))
                      .arg(i * 10)
                      .toLatin1());
    out.write("12-17-2026\t10:00:50\t12#\t\r\n"); // line 56
    out.close();
    const QDir bin(QStringLiteral(QUARVEL_BIN_DIR));
    const QString shot =
        bin.absoluteFilePath(QStringLiteral("../screenshots/recording-viewer.png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(shot).absolutePath()));
    QFile::remove(shot);
    const QString script = QStringLiteral(
        "\"$1/quarvel\" --demo --view \"$2\" & pid=$!\n"
        "vid=$(find_window '^Recording: run_Pump.dat$' 30)\n"
        "[ -n \"$vid\" ] || { kill $pid; exit 92; }\n"
        "bid=$(find_window '^Open recording$' 20)\n"
        "[ -n \"$bid\" ] || { kill $pid; exit 93; }\n"
        "sleep 1\n"
        "import -window root \"$3\" || { kill $pid; exit 94; }\n"
        "wid=$(xdotool search --onlyvisible --name '^Quarvel V5.0' | head -n 1)\n"
        "xdotool windowfocus --sync \"$wid\"\n"
        "xdotool key --clearmodifiers ctrl+q\n"
        "for i in $(seq 1 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
        "if kill -0 $pid 2>/dev/null; then kill $pid; wait $pid; exit 96; fi\n"
        "wait $pid\n");
    EXPECT_EQ(
        RunUnderXvfb(script, {QStringLiteral("quarvel-view"), bin.absolutePath(), file, shot}), 0)
        << "92: no viewer window, 93: no message about the line";
    EXPECT_FALSE(QImage(shot).isNull());
}

} // namespace
