// The real program under Xvfb in its demonstration (three simulated sensors,
// recording as soon as the window shows): the status line during the run and
// the trends window opened with Ctrl+T are photographed into
// build/screenshots/, then the program is closed with Ctrl+Q.
#include "ui/status_line.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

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
        "wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quarvel V5.0' | head -n 1)\n"
        "[ -n \"$wid\" ] || { kill $pid; exit 92; }\n"
        "sleep 4\n"
        "import -window \"$wid\" \"$2\" || { kill $pid; exit 93; }\n"
        "xdotool windowfocus --sync \"$wid\"\n"
        "xdotool key --clearmodifiers ctrl+t\n"
        "tid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Trends$' | head -n 1)\n"
        "[ -n \"$tid\" ] || { kill $pid; exit 94; }\n"
        "sleep 3\n"
        "import -window \"$tid\" \"$3\" || { kill $pid; exit 95; }\n"
        "xdotool windowfocus --sync \"$wid\"\n"
        "xdotool key --clearmodifiers ctrl+q\n"
        "for i in $(seq 1 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
        "if kill -0 $pid 2>/dev/null; then kill $pid; wait $pid; exit 96; fi\n"
        "wait $pid\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("xvfb-run"),
                  {QStringLiteral("-a"), QStringLiteral("-s"),
                   QStringLiteral("-screen 0 1280x900x24"), QStringLiteral("sh"),
                   QStringLiteral("-c"), script, QStringLiteral("quarvel-trends"),
                   bin.absolutePath(), mainShot, trendShot});
    ASSERT_TRUE(process.waitForStarted(10000));
    ASSERT_TRUE(process.waitForFinished(90000)) << "the program did not end after Ctrl+Q";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);

    const QImage main(mainShot);
    ASSERT_FALSE(main.isNull()) << mainShot.toStdString();
    EXPECT_EQ(main.height(), 548 + kStatusLineHeight);
    const QImage trends(trendShot);
    ASSERT_FALSE(trends.isNull()) << trendShot.toStdString();
    EXPECT_GT(Colours(trends), 8); // axes, sixteen channel colours, controls
}

} // namespace
