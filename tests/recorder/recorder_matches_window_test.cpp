// The recorder writes the files the window writes: one configuration and the
// same answers, a counted run on the real panels (the Start recording item,
// the parameter prompt answered by a script), then the same run by the real
// quarvel-recorder without a display, each against a fresh simulator over TCP
// and a pseudo-terminal. Headers and rows are equal byte for byte; the date
// and time columns are compared by their shape.
#include "app/program_state.h"
#include "config/config_access.h"
#include "config/config_panels.h"
#include "recorder/exit_codes.h"
#include "recorder/recorder_process.h"
#include "support/link_test_support.h"
#include "support/panel_set_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/sensor_sim.h"
#include "support/test_files.h"
#include "ui/panel_ids.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kSerialComPort = 42;
const QStringList kSensors = {"--signal", "counter", "--tcp", "0", "--serial", "--baud", "0"};

class RecorderMatchesWindow : public PanelSetFixture {
protected:
    void SetUp() override
    {
        PanelSetFixture::SetUp();
        programDir_ = std::make_unique<ComPortsDir>();
    }
    void TearDown() override
    {
        ResetProgramState();
        programDir_.reset();
        PanelSetFixture::TearDown();
    }

    // Slot 1 over TCP, slot 3 ("Pump 3") over the pseudo-terminal; parameter
    // 2 from the file and in the file names, parameter 7 asked; three passes.
    static ConfigRecord Record(const SensorSim& sim, const std::string& outputDirectory)
    {
        ConfigRecord r = DefaultConfigRecord();
        for (SensorSettings& sensor : r.sensors)
            sensor.enable = 0;
        SensorSettings& tcp = r.sensors[0];
        tcp.enable = 1;
        tcp.protocol = 1;
        tcp.ipAddress = "127.0.0.1";
        tcp.portNumber = std::to_string(sim.tcpPort(1));
        SensorSettings& serial = r.sensors[2];
        serial = {"Pump 3", 1, 0, kSerialComPort, 4, "", "10001"};
        r.parameters[1] = {1, "X12"};
        r.parameters[6] = {1, "Batch"};
        r.output.saveData = 1;
        r.output.manualName = 0;
        r.output.automaticName = 1;
        r.output.directory = outputDirectory;
        r.output.extension = "dat";
        r.output.parameterInFile[1] = 1;
        r.output.dataSave.fill(0);
        for (int n : {1, 3, 9, 16})
            r.output.dataSave[std::size_t(n - 1)] = 1;
        r.recordMode = {0, 1, 3};
        return r;
    }

    std::unique_ptr<ComPortsDir> programDir_;
};

TEST_F(RecorderMatchesWindow, countedRunWritesTheFilesTheWindowWrites)
{
    TemporaryDirectory windowOut;
    TemporaryDirectory recorderOut;
    TemporaryDirectory station;
    const std::vector<std::string> names = {"X12_Sensor 1.dat", "X12_Pump 3.dat"};

    {
        SensorSim sim(kSensors);
        ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
        programDir_->map(kSerialComPort, sim.ptyPath(2));
        WriteConfigRecord(Record(sim, windowOut.path()));
        ApplyConfigurationRules();
        ScriptedDialogs dialogs;
        dialogs.expectPrompt("42");
        ChooseMenuItem(MENUBAR_RUN_START); // returns when the run has ended
        EXPECT_TRUE(dialogs.allUsed());
    }
    {
        SensorSim sim(kSensors);
        ASSERT_TRUE(sim.isReady()) << sim.startError().toStdString();
        WriteComPorts(station.path(), kSerialComPort, sim.ptyPath(2));
        const std::string config = station.file("line.cfg");
        ASSERT_EQ(SaveConfigRecordToFile(Record(sim, recorderOut.path()), config), 0);
        RecorderProcess recorder({QString::fromStdString(config), "--param", "7=42"});
        ASSERT_TRUE(recorder.finish());
        EXPECT_EQ(recorder.exitCode(), kExitDone) << recorder.errors();
    }

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const OutputFileParts window = SplitOutputFile(ReadFileBytes(windowOut.file(name)));
        const OutputFileParts recorder = SplitOutputFile(ReadFileBytes(recorderOut.file(name)));
        EXPECT_TRUE(window.wellFormed);
        EXPECT_TRUE(recorder.wellFormed);
        EXPECT_NE(window.header.find("Parameter 7:\tBatch = 42\r\n"), std::string::npos);
        EXPECT_EQ(recorder.header, window.header);
        EXPECT_EQ(window.rows.size(), 3u);
        EXPECT_EQ(recorder.rows, window.rows);
    }
}

} // namespace
