// The output file writer of a session: a sink that turns every reading into
// a row of its slot's output file (see output_file.h for what it promises).
#pragma once

#include "acquisition/output_file.h"
#include "acquisition/pending_rows.h"
#include "core/readings/reading_sinks.h"

#include <array>
#include <limits>
#include <string>
#include <vector>

class Clock;
struct RunRecord;

class OutputFileWriter final : public ReadingSink {
public:
    // Rows go to the paths of the run record; trouble is told to the sinks;
    // retries are timed by the clock.
    OutputFileWriter(const RunRecord& run, SinkList& sinks, const Clock& clock);

    void takeReading(const Reading& reading) override;
    void cycleStarts() override;
    void catchUp(bool final) override;

    OutputFileTrouble troubleOf(int slot) const;
    // The files the writer keeps open (closed at the start and end of a cycle).
    AppendedFiles& files() { return files_; }

private:
    // A slot's trouble with its file in this run.
    struct SlotTrouble {
        bool open = false;         // an episode is under way: rows wait
        bool lossReported = false; // this episode's first dropped row has been told
        std::uint64_t droppedBefore = 0;
        int episodes = 0;
    };
    // A slot's rows since the last catch-up, end to end; ends[i] is where
    // row i ends.
    struct JoinedRows {
        std::string bytes;
        std::vector<std::size_t> ends;
    };

    // Appends to the slot's file, the header first where it is empty; what
    // was found there is told (FileReplaced).
    bool append(int slot, const std::string& bytes, std::string* error);
    const std::string& headerOf(int slot);
    void writeJoinedRows(int slot);
    void retry(bool final);
    void beginEpisode(int slot, const std::string& reason);
    void reportLoss(int slot);
    void endEpisode(int slot);
    bool drain(int slot, std::size_t budget);

    const RunRecord& run_;
    SinkList& sinks_;
    const Clock& clock_;
    AppendedFiles files_;
    std::array<JoinedRows, PendingRows::kSlots> joined_{};
    PendingRows pending_;
    std::array<SlotTrouble, PendingRows::kSlots> trouble_{};
    // The header of each slot's file, and the sensor name it was made for.
    struct SlotHeader {
        bool made = false;
        std::string sensorName;
        std::string bytes;
    };
    std::array<SlotHeader, PendingRows::kSlots> headers_{};
    double lastTry_ = -std::numeric_limits<double>::infinity();
};
