// Helpers of the acquisition cycle tests: simulated sensors on slots, output
// files for a run and their rows read back, and a cycle run watched from
// inside its own event processing.
#pragma once

#include "support/link_test_support.h"
#include "support/panel_set_fixture.h"
#include "support/sensor_sim.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One simulator process whose sensor N is on slot N: a TCP sensor over
// loopback, a serial sensor over its pseudo-terminal (COM port 20 + N). The
// links are open when the constructor returns and closed by the destructor.
class SimulatedSlots {
public:
    explicit SimulatedSlots(const QStringList& simArguments);
    ~SimulatedSlots();
    SimulatedSlots(const SimulatedSlots&) = delete;
    SimulatedSlots& operator=(const SimulatedSlots&) = delete;

    // Empty when every sensor started and every link opened; else what failed.
    std::string error() const { return error_; }
    SensorSim& sim() { return *sim_; }

private:
    ComPortsDir dir_;
    std::unique_ptr<SensorSim> sim_;
    std::string error_;
};

// Output data files of a run in a temporary directory: the save-data flag and
// all sixteen DATA save flags on, one file with its header per slot, the
// output file writer attached as a sink while the files live.
class RunOutputFiles {
public:
    explicit RunOutputFiles(int slotCount);
    ~RunOutputFiles();
    RunOutputFiles(const RunOutputFiles&) = delete;
    RunOutputFiles& operator=(const RunOutputFiles&) = delete;

    // The sixteen values of every row in the slot's file, in file order.
    std::vector<std::vector<int>> rows(int slot) const;

private:
    QTemporaryDir dir_;
};

// Run state as the run control leaves it before it enters the cycle.
void SetRunSettings(int recordMode, int recordInterval, int recordCount);

// Runs the cycle of the record mode. Every 10 ms, inside the cycle's event
// processing, `watch` is called; when it returns true the run is stopped as the
// Stop recording item does. After deadlineMs the run is stopped as well and
// the result is false.
bool RunCycle(const std::function<bool()>& watch, int deadlineMs);

// The real panels for a cycle test; the links are reset after each test.
class AcquisitionCycleTest : public PanelSetFixture {
protected:
    void TearDown() override;

    // Whether the slot's failure mark shows; the display and the summary page
    // must agree.
    static bool FailureShown(int slot);
};
