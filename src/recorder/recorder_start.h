// The start steps of a recording without a display, in the order and with the
// checks of the window's start sequence: the run's copies from the
// configuration record, the product parameters from the command line, the
// connection step, the output file paths and the output files. Each step that
// refuses the start gives a RecorderExit code and writes its reason as an
// event.
#pragma once

#include "core/configuration/config_record.h"
#include "recorder/recorder_options.h"

#include <array>

class AcquisitionSession;
class EventLog;
#include <string>

// Record mode, interval and count; slot active flags and connection sets;
// sample counts to 0; the save-data and DATA save flags.
void TakeRunSettingsFrom(AcquisitionSession& session, const ConfigRecord& record);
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
