// The run's copies of a configuration at a start, the same for the window
// (whose panels hold the configuration) and the recorder (which reads it from
// a file): record mode, connection sets and save flags, then the product
// parameters, whose values 6 to 10 are asked at every start.
#pragma once

#include <string>

class AcquisitionSession;
struct ConfigRecord;

// Record mode, interval and count; slot active flags and connection sets;
// sample counts to 0; the save-data and DATA save flags.
void TakeRunSettingsFrom(AcquisitionSession& session, const ConfigRecord& record);

class ParameterPrompts {
public:
    virtual ~ParameterPrompts() = default;
    // Parameter n (6 to 10) is enabled: its value is asked with its text as
    // the question. False when none is given (the start is given up).
    virtual bool askValue(int n, const std::string& question, std::string& value) = 0;
    // The value of parameter n holds a character that file names forbid.
    // asked: it was the answer to askValue, which may be asked again (true)
    // or the start given up (false). A value of parameters 1 to 5 always
    // gives the start up.
    virtual bool forbidden(int n, bool asked) = 0;
    // Parameter n is not enabled: it takes no value.
    virtual void notEnabled(int /*n*/) {}
};

// The run's copies of the product parameters: values 1 to 5 from the
// configuration, 6 to 10 asked. No value may hold a character that file
// names forbid: the values can become part of the output file names. Later
// parameters are neither checked nor asked once one is refused. False when
// the start is given up.
[[nodiscard]] bool TakeProductParametersFrom(AcquisitionSession& session,
                                             const ConfigRecord& record, ParameterPrompts& prompts);
