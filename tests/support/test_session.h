// One acquisition session for the tests that run on the acquisition library
// alone (no window), on a stepped clock, reached under the names the window's
// panels use, and the output file calls on its records.
#pragma once

#include "acquisition/output_file.h"
#include "acquisition/session.h"

#include <QFile>

#include <string>

// The session's clock moves only when a test moves it: waits and retries
// that the session times are stepped through, not slept.
inline SteppedClock& TestClock()
{
    static SteppedClock clock;
    return clock;
}
inline AcquisitionSession& TestSession()
{
    static auto* session = new AcquisitionSession(TestClock());
    return *session;
}
inline LinkState& Links()
{
    return TestSession().links();
}
inline SlotLink& SlotOf(int slot)
{
    return SlotOf(Links(), slot);
}
inline RunState& TheRunState()
{
    return TestSession().run();
}
inline RunRecord& TheRunRecord()
{
    return TestSession().record();
}
inline std::array<std::int16_t, 16>& CurrentValues()
{
    return TestSession().currentValues();
}
inline std::array<std::int16_t, kDecodedWordCount>& DecodedWords()
{
    return TestSession().decodedWords();
}
inline void ResetAcquisitionState()
{
    TestSession().reset();
}
inline AppendedFiles& SessionFiles()
{
    return TestSession().outputFiles().files();
}
inline bool AppendWhole(const std::string& path, const std::string& bytes, std::string* error)
{
    return SessionFiles().append(path, bytes, error);
}
inline void CloseAppendedFiles()
{
    SessionFiles().closeAll();
}
// A row of the current values, stamped with the wall clock's now.
inline void AppendOutputRow(const std::string& path)
{
    AppendOutputRow(SessionFiles(), TheRunRecord(), path, CurrentValues(),
                    std::chrono::system_clock::now());
}
inline bool WriteOutputHeader(QFile& file, const std::string& runSensorName)
{
    return WriteOutputHeader(file, TheRunRecord(), runSensorName);
}
