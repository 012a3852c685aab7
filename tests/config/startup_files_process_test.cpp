// The real program in a program directory of its own, under a virtual X
// display: the start-up configuration file is loaded at start, and the panel
// settings file is written when the main window is closed and read at the next
// start. Keys are typed with xdotool.
#include "core/configuration/config_file_layout.h"

#include "config_test_records.h"
#include "support/test_files.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const kResourceFiles[] = {"QuarvelV50.uir", "QuarvelConfV50.uir",
                                      "QuarvelPWCtrlV50.uir"};

// One Xvfb server for the whole suite, on a display number it picks itself.
class VirtualDisplay {
public:
    static QString display()
    {
        static VirtualDisplay instance;
        return instance.display_;
    }

private:
    VirtualDisplay()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            return;
        server_ = std::make_unique<QProcess>();
        server_->start("Xvfb",
                       {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!server_->waitForReadyRead(15000))
            return;
        const QString number = QString::fromLatin1(server_->readLine()).trimmed();
        if (!number.isEmpty())
            display_ = ":" + number;
    }
    ~VirtualDisplay()
    {
        if (server_) {
            server_->terminate();
            server_->waitForFinished(5000);
        }
    }

    std::unique_ptr<QProcess> server_;
    QString display_;
};

// Runs xdotool on the virtual display; its output, trimmed.
QString XdoTool(const QStringList& arguments, int timeoutMs = 20000)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", VirtualDisplay::display());
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
}

// The first visible window whose title is exactly the given text.
QString WaitForWindow(const QString& title)
{
    const QString found = XdoTool({"search", "--sync", "--onlyvisible", "--name",
                                   "^" + QRegularExpression::escape(title) + "$"});
    return found.section('\n', 0, 0);
}

void TypeKeys(const QString& window, const QString& keys)
{
    XdoTool({"windowfocus", "--sync", window});
    XdoTool({"key", "--clearmodifiers", keys});
}

// A program directory holding a copy of the program and its panel resources.
class ProgramCopy {
public:
    ProgramCopy()
    {
        const QString bin = QStringLiteral(QUARVEL_BIN_DIR);
        EXPECT_TRUE(QFile::copy(bin + "/quarvel", program()));
        for (const char* resource : kResourceFiles)
            EXPECT_TRUE(QFile::copy(bin + "/" + resource, QString::fromStdString(file(resource))));
    }
    std::string file(const std::string& name) const { return dir_.file(name); }
    QString program() const { return QString::fromStdString(dir_.file("quarvel")); }

    // Starts the program and waits for its main window.
    QString start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", VirtualDisplay::display());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(QString::fromStdString(dir_.path()));
        process_.start(program(), {});
        if (!process_.waitForStarted(10000))
            return {};
        return WaitForWindow("Quarvel V5.0");
    }
    // Closes the main window as the operator does (Ctrl+Q acts as its close box).
    int close(const QString& window)
    {
        TypeKeys(window, "ctrl+q");
        if (!process_.waitForFinished(20000)) {
            process_.kill();
            process_.waitForFinished();
            return -1000;
        }
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1001;
    }

private:
    TemporaryDirectory dir_;
    QProcess process_;
};

class StartupFilesProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh installs it)";
        if (VirtualDisplay::display().isEmpty())
            GTEST_SKIP() << "no virtual X display (Xvfb) could be started";
    }
};

TEST_F(StartupFilesProcess, startupFileIsLoadedAtStart)
{
    ProgramCopy copy;
    // Not in the form the program writes: lower case, LF line ends, unquoted.
    WriteFileBytes(copy.file("StartupFile.cfg"),
                   "[sensor 2]\nsensorname = Loaded at start\nbaudrate = 3\n"
                   "[output file configuration]\nfilename manually = 1\n");
    const QString window = copy.start();
    ASSERT_FALSE(window.isEmpty()) << "the main window did not appear";

    // File > Save start-up file writes what the panels hold.
    TypeKeys(window, "ctrl+shift+s");
    const QString message = WaitForWindow("INFO!");
    ASSERT_FALSE(message.isEmpty()) << "no confirmation of the save";
    TypeKeys(message, "Return");
    EXPECT_EQ(copy.close(window), 0);

    ConfigRecord expected = DefaultConfigRecord();
    Slot(expected, 2).name = "Loaded at start";
    Slot(expected, 2).baudRateIndex = 3;
    expected.output.manualName = 1;
    TemporaryDirectory reference;
    ASSERT_EQ(SaveConfigRecordToFile(expected, reference.file("expected.cfg")), 0);
    EXPECT_EQ(ReadFileBytes(copy.file("StartupFile.cfg")),
              ReadFileBytes(reference.file("expected.cfg")));
}

TEST_F(StartupFilesProcess, panelSettingsAreWrittenAtCloseAndReadAtTheNextStart)
{
    ProgramCopy copy;
    QString window = copy.start();
    ASSERT_FALSE(window.isEmpty()) << "the main window did not appear";
    EXPECT_EQ(copy.close(window), 0);
    const std::string first = ReadFileBytes(copy.file("PanelSettings.cfg"));
    EXPECT_NE(first.find("FILE TYPE: = \"Panel Settings\"\r\n"), std::string::npos) << first;
    EXPECT_NE(first.find("MAINPANEL WIDTH = 790\r\nMAINPANEL HEIGHT = 548\r\n"), std::string::npos)
        << first;
    EXPECT_NE(first.find("LIST ITEMS = 0\r\n"), std::string::npos) << first;

    const std::string settings = "[GENERAL INFO]\r\n"
                                 "FILE TYPE: = \"Panel Settings\"\r\n"
                                 "SCOPE VERSION: = \"Quarvel V5.0\"\r\n"
                                 "\r\n"
                                 "[PANEL POSITION]\r\n"
                                 "MAINPANEL FULLSCREEN = 0\r\n"
                                 "MAINPANEL LEFT = 50\r\n"
                                 "MAINPANEL TOP = 60\r\n"
                                 "MAINPANEL WIDTH = 700\r\n"
                                 "MAINPANEL HEIGHT = 500\r\n"
                                 "\r\n"
                                 "[IP ADDRESSES]\r\n"
                                 "LIST ITEMS = 2\r\n"
                                 "IP ADDR 1 = \"10.1.2.3\"\r\n"
                                 "IP ADDR 2 = \"sensor-host\"\r\n"
                                 "\r\n";
    WriteFileBytes(copy.file("PanelSettings.cfg"), settings);
    window = copy.start();
    ASSERT_FALSE(window.isEmpty()) << "the main window did not appear the second time";
    EXPECT_EQ(copy.close(window), 0);
    EXPECT_EQ(ReadFileBytes(copy.file("PanelSettings.cfg")), settings);
}

} // namespace
