// The start steps of a recording without a display: the steps the window's
// start runs too (start/), answered from the configuration record and the
// command line: the run's copies from the configuration record, the product
// parameters from --param, the connection step, the output file paths and the
// output files (continued when they begin with this run's header). Each step
// that refuses the start gives a RecorderExit code and writes its reason as an
// event.
#pragma once

#include "core/configuration/config_record.h"
#include "recorder/recorder_options.h"
#include "start/run_settings.h" // TakeRunSettingsFrom

#include <array>

class AcquisitionSession;
class EventLog;
#include <string>

// The run's copies of the product parameters: values 1..5 from the record,
// values 6..10 from --param. 0 or kExitParameter.
[[nodiscard]] int TakeProductParametersFrom(AcquisitionSession& session, EventLog& log,
                                            const ConfigRecord& record,
                                            const RecorderOptions& options);

// Opens and checks every active slot. A slot whose sensor does not answer is
// reported and left out (its number set in failed), or, with requireAll,
// ends the start: 0 or kExitSensor.
[[nodiscard]] int ConnectSensors(AcquisitionSession& session, EventLog& log,
                                 const ConfigRecord& record, bool requireAll,
                                 std::array<bool, 9>& failed);

// Names every active slot's output file and creates it with its header, or
// continues it when it begins with the header this run writes. Nothing is
// touched unless every file can be used. 0, kExitConfiguration,
// kExitOutputRefused or kExitOutputFailed.
[[nodiscard]] int PrepareOutputFiles(AcquisitionSession& session, EventLog& log,
                                     const ConfigRecord& record, const RecorderOptions& options);

// The run sensor name of a slot 1..8, as the window's sensor display shows it.
std::string RunSensorName(const ConfigRecord& record, int slot);
