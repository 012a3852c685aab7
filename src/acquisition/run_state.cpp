/*
 * Holds the program-wide run state and last values as function-local statics, made on the first
 * call, and resets them with the files and links so the next run starts from defaults.
 */
#include "acquisition/run_state.h"

#include "acquisition/acquisition.h"
#include "acquisition/output_file.h"
#include "core/output/run_record.h"
#include "link/link_state.h"

RunState& TheRunState()
{
    static RunState state;
    return state;
}

std::array<std::int16_t, 16>& CurrentValues()
{
    static std::array<std::int16_t, 16> values{};
    return values;
}

void ResetAcquisitionState()
{
    // Appended files are closed before the link state and the records are cleared.
    CloseAppendedFiles();
    ResetLinkState();
    TheRunState() = RunState{};
    TheRunRecord() = RunRecord{};
    CurrentValues().fill(0);
    DecodedWords().fill(0);
}
