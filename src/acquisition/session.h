// An acquisition session: everything one recording run works on. It owns the
// links of its slots (serial ports, TCP conversations, receive buffers), the
// run state, the run record, the last accepted values, its sink list, its
// output file writer and its pacing clock, and reads time from the clock it
// was made with. The window and the recorder each make one; two sessions in
// one program share nothing.
//
// A session is used on the thread that made it: its cycle, its TCP
// callbacks and its timers run there.
#pragma once

#include "acquisition/acquisition.h"
#include "acquisition/output_file_writer.h"
#include "acquisition/run_state.h"
#include "core/output/run_record.h"
#include "core/readings/reading_sinks.h"
#include "core/runtime/clock.h"
#include "link/link_state.h"

#include <array>
#include <cstdint>
#include <memory>

class AcquisitionSession {
public:
    explicit AcquisitionSession(const Clock& clock = SystemClock());
    ~AcquisitionSession();
    AcquisitionSession(const AcquisitionSession&) = delete;
    AcquisitionSession& operator=(const AcquisitionSession&) = delete;

    LinkState& links() { return links_; }
    const LinkState& links() const { return links_; }
    SlotLink& slot(int number) { return SlotOf(links_, number); }
    RunState& run() { return run_; }
    const RunState& run() const { return run_; }
    RunRecord& record() { return record_; }
    const RunRecord& record() const { return record_; }
    SinkList& sinks() { return sinks_; }
    const Clock& clock() const { return clock_; }
    // DATA1 to DATA16 of the last accepted reply ([0] = DATA1).
    std::array<std::int16_t, 16>& currentValues() { return currentValues_; }
    // The words of the last accepted payload ([i] = bytes 2i, 2i + 1, low
    // byte first); every other entry 0.
    std::array<std::int16_t, kDecodedWordCount>& decodedWords() { return decodedWords_; }
    // The session's output file writer; attached by whoever runs the session.
    OutputFileWriter& outputFiles() { return outputFiles_; }

    // What paces the polling passes: the session's own timer unless one is
    // set (the window's main panel timer). Not owned; nullptr: the own timer.
    void setPacingClock(PacingClock* pacing) { pacing_ = pacing; }
    PacingClock& pacing();

    // Links closed and every record back to what a new session has. Attached
    // sinks stay attached.
    void reset();

private:
    const Clock& clock_;
    SinkList sinks_;
    LinkState links_;
    RunState run_;
    RunRecord record_;
    std::array<std::int16_t, 16> currentValues_{};
    std::array<std::int16_t, kDecodedWordCount> decodedWords_{};
    OutputFileWriter outputFiles_;
    PacingClock* pacing_ = nullptr;
    std::unique_ptr<PacingClock> ownPacing_;
};
