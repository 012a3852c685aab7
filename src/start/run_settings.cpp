/*
 * Copies a configuration record into the session at a run's start. TakeRunSettingsFrom fills the
 * record mode, the slot connections and the save flags. TakeProductParametersFrom fills the
 * product parameters, taking values 1 to 5 from the record and asking for 6 to 10 through the
 * prompts. Record arrays are indexed from 0 while the session's are indexed from 1, hence the n -
 * 1 on the record side.
 */
#include "start/run_settings.h"

#include "acquisition/session.h"
#include "core/configuration/config_record.h"
#include "core/text/texts.h"

namespace {

constexpr int kConfiguredValues = 5; // 1..5 from the configuration, 6..10 asked

std::size_t Index(int n)
{
    return static_cast<std::size_t>(n);
}

} // namespace

void TakeRunSettingsFrom(AcquisitionSession& session, const ConfigRecord& record)
{
    RunState& run = session.run();
    run.recordMode = record.recordMode.mode;
    run.recordInterval = record.recordMode.interval;
    run.recordCount = record.recordMode.count;
    // A slot that the last run left out after a failed connection takes part
    // again when its sensor is enabled.
    for (int s = 1; s <= kSensorSlots; ++s) {
        const SensorSettings& sensor = record.sensors[Index(s - 1)];
        SlotLink& link = session.slot(s);
        link.active = sensor.enable;
        link.protocol = sensor.protocol;
        link.comPort = sensor.comPort;
        link.baudRateIndex = sensor.baudRateIndex;
        link.ipAddress = CutToCapacity(sensor.ipAddress, capacity::kIpAddress);
        link.portNumber =
            PortNumberFromText(CutToCapacity(sensor.portNumber, capacity::kPortNumber));
    }
    // Every entry of the link state's slot list has its sample count reset, not only the slots set
    // above.
    for (SlotLink& link : session.links().slot)
        link.sampleCount = 0.0;
    RunRecord& out = session.record();
    out.saveData = record.output.saveData;
    for (int n = 1; n <= kDataValues; ++n)
        out.dataSave[Index(n)] = record.output.dataSave[Index(n - 1)];
}

bool TakeProductParametersFrom(AcquisitionSession& session, const ConfigRecord& record,
                               ParameterPrompts& prompts)
{
    RunRecord& run = session.record();
    for (int n = 1; n <= kProductParameters; ++n) {
        const ProductParameter& parameter = record.parameters[Index(n - 1)];
        run.parameterEnable[Index(n)] = parameter.enable;
        const std::string text = CutToCapacity(parameter.text, capacity::kParameterText);
        if (n <= kConfiguredValues)
            run.parameterValue[Index(n)] = text;
        else
            run.parameterText[Index(n)] = text;
    }
    for (int n = 1; n <= kProductParameters; ++n) {
        std::string& value = run.parameterValue[Index(n)];
        if (run.parameterEnable[Index(n)] != 1) {
            // A disabled parameter's value is emptied, whatever the record or an earlier run put
            // there.
            value.clear();
            prompts.notEnabled(n);
            continue;
        }
        if (n <= kConfiguredValues) {
            // A configured value cannot be asked for again, so a forbidden character in it ends
            // the start here.
            if (HasForbiddenFileNameCharacter(value)) {
                prompts.forbidden(n, false);
                return false;
            }
            continue;
        }
        // Keeps asking until a value free of forbidden characters is given; if either prompt
        // returns false, the start is given up.
        for (;;) {
            if (!prompts.askValue(n, run.parameterText[Index(n)], value))
                return false;
            if (!HasForbiddenFileNameCharacter(value))
                break;
            if (!prompts.forbidden(n, true))
                return false;
        }
    }
    return true;
}
