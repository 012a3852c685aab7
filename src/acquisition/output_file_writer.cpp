// The output file writer sink. While a slot's file takes rows, the rows that
// come between two catch-ups are joined and written in one write at the
// catch-up (or sooner, at kBatchBytes). The cycle catches up before it turns
// to events, so no row waits past the passes that read its frame; every write
// holds whole rows only, so a program that tails the file never sees half a
// row; and the path is looked up for every write, so a file renamed, removed
// or replaced between catch-ups is let go and the next rows go to the file at
// the path. From the first row a file refuses, the slot's rows wait in memory
// (PendingRows) and are written in order, in batches, when a retry finds the
// file taking rows again. Retries run in the cycle's catch-up, a few times a
// second and a bounded amount each, so that a failing disk never stalls the
// cycle.
#include "acquisition/output_file_writer.h"

#include "core/output/output_format.h"
#include "core/output/run_record.h"
#include "core/runtime/clock.h"

#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kRetryPeriod = 0.25;                 // seconds between retries of a troubled file
constexpr std::size_t kBatchBytes = 64 * 1024;        // rows joined into one write
constexpr std::size_t kBytesPerCatchUp = 1024 * 1024; // per slot and catch-up, final one excepted

} // namespace

OutputFileWriter::OutputFileWriter(const RunRecord& run, SinkList& sinks, const Clock& clock)
    : run_(run), sinks_(sinks), clock_(clock)
{
}

void OutputFileWriter::takeReading(const Reading& reading)
{
    const RunRecord& run = run_;
    const auto slot = static_cast<std::size_t>(reading.slot);
    if (run.saveData != 1 || reading.slot < 1 || slot >= run.outputFilePath.size())
        return;
    if (pending_.empty(reading.slot)) {
        JoinedRows& rows = joined_[slot];
        AppendOutputRowBytes(rows.bytes, run_, reading.values, reading.time);
        rows.ends.push_back(rows.bytes.size());
        if (rows.bytes.size() >= kBatchBytes)
            writeJoinedRows(reading.slot);
        return;
    }
    if (!pending_.add(reading.slot, OutputRowBytes(run_, reading.values, reading.time)))
        reportLoss(reading.slot);
}

void OutputFileWriter::cycleStarts()
{
    files_.closeAll();
    for (JoinedRows& rows : joined_)
        rows = {};
    pending_.clear();
    trouble_ = {};
    headers_ = {};
    lastTry_ = -std::numeric_limits<double>::infinity();
}

void OutputFileWriter::catchUp(bool final)
{
    for (int s = 1; s < PendingRows::kSlots; ++s)
        writeJoinedRows(s);
    retry(final);
    if (final)
        files_.closeAll(); // no file stays open past its run
}

OutputFileTrouble OutputFileWriter::troubleOf(int slot) const
{
    if (slot < 1 || slot >= PendingRows::kSlots)
        return {};
    return {trouble_[static_cast<std::size_t>(slot)].episodes, pending_.dropped(slot),
            pending_.rows(slot) + joined_[static_cast<std::size_t>(slot)].ends.size()};
}

const std::string& OutputFileWriter::headerOf(int slot)
{
    SlotHeader& header = headers_[static_cast<std::size_t>(slot)];
    const std::string& name = run_.sensorName[static_cast<std::size_t>(slot)];
    if (!header.made || header.sensorName != name) {
        header.bytes.clear();
        for (const std::string& piece : OutputHeaderPieces(run_, name))
            header.bytes += piece;
        header.sensorName = name;
        header.made = true;
    }
    return header.bytes;
}

bool OutputFileWriter::append(int slot, const std::string& bytes, std::string* error)
{
    const std::string& path = run_.outputFilePath[static_cast<std::size_t>(slot)];
    AppendNote note;
    const bool written = files_.append(path, bytes, error, headerOf(slot), &note);
    if (note.moved || note.begun)
        sinks_.publishLinkEvent(slot, LinkEventKind::FileReplaced,
                                FileReplacedText(path, note, written));
    return written;
}

// Writes the slot's joined rows in one write. Where the file refuses
// them, they are tried row by row, so that what still fits is written;
// from the first row refused on, the rows wait in memory.
void OutputFileWriter::writeJoinedRows(int slot)
{
    JoinedRows& rows = joined_[static_cast<std::size_t>(slot)];
    if (rows.ends.empty())
        return;
    std::string error;
    if (!append(slot, rows.bytes, &error)) {
        std::size_t i = 0;
        std::size_t begin = 0;
        for (; i < rows.ends.size(); begin = rows.ends[i], ++i) {
            if (!append(slot, rows.bytes.substr(begin, rows.ends[i] - begin), &error))
                break;
        }
        if (i < rows.ends.size())
            beginEpisode(slot, error);
        for (; i < rows.ends.size(); begin = rows.ends[i], ++i) {
            if (!pending_.add(slot, rows.bytes.substr(begin, rows.ends[i] - begin)))
                reportLoss(slot);
        }
    }
    rows.bytes.clear();
    rows.ends.clear();
}

// Tries the waiting rows again, a few times a second (every time at the end).
void OutputFileWriter::retry(bool final)
{
    if (pending_.empty())
        return;
    const double now = clock_.seconds();
    if (!final && now - lastTry_ < kRetryPeriod)
        return;
    lastTry_ = now;
    for (int s = 1; s < PendingRows::kSlots; ++s) {
        if (pending_.empty(s))
            continue;
        if (drain(s, final ? std::numeric_limits<std::size_t>::max() : kBytesPerCatchUp))
            endEpisode(s);
        else if (final)
            pending_.discard(s); // given up: counted as lost
    }
}

void OutputFileWriter::beginEpisode(int slot, const std::string& reason)
{
    SlotTrouble& t = trouble_[static_cast<std::size_t>(slot)];
    t.open = true;
    t.lossReported = false;
    t.droppedBefore = pending_.dropped(slot);
    ++t.episodes;
    sinks_.publishLinkEvent(slot, LinkEventKind::FileError, FileErrorText(reason));
}

void OutputFileWriter::reportLoss(int slot)
{
    SlotTrouble& t = trouble_[static_cast<std::size_t>(slot)];
    if (t.lossReported)
        return;
    t.lossReported = true;
    sinks_.publishLinkEvent(slot, LinkEventKind::FileError, FileRowsLostText());
}

void OutputFileWriter::endEpisode(int slot)
{
    SlotTrouble& t = trouble_[static_cast<std::size_t>(slot)];
    if (!t.open)
        return;
    t.open = false;
    sinks_.publishLinkEvent(slot, LinkEventKind::FileResumed,
                            FileResumedText(pending_.dropped(slot) - t.droppedBefore));
}

// Writes the slot's waiting rows, oldest first, up to about `budget`
// bytes. A batch the file refuses is tried row by row, so that what still
// fits is written. True when no row waits any more.
bool OutputFileWriter::drain(int slot, std::size_t budget)
{
    std::size_t written = 0;
    while (!pending_.empty(slot) && written < budget) {
        std::size_t rows = 0;
        const std::string batch = pending_.front(slot, kBatchBytes, rows);
        if (append(slot, batch, nullptr)) {
            pending_.pop(slot, rows);
            written += batch.size();
            continue;
        }
        if (rows == 1)
            return false;
        for (; rows > 0; --rows) {
            std::size_t one = 0;
            if (!append(slot, pending_.front(slot, 0, one), nullptr))
                return false;
            pending_.pop(slot, one);
        }
    }
    return pending_.empty(slot);
}

std::string FileErrorText(const std::string& reason)
{
    return "FILE ERROR: " + (reason.empty() ? std::string("rows wait in memory") : reason);
}

std::string FileRowsLostText()
{
    return "FILE ERROR: memory full, rows are lost";
}

std::string FileResumedText(std::uint64_t rowsLost)
{
    return "File written again, " +
           (rowsLost == 0 ? std::string("no row lost") : std::to_string(rowsLost) + " rows lost");
}

std::string FileReplacedText(const std::string& path, const AppendNote& note, bool written)
{
    if (!note.moved)
        return path + " was emptied or removed; the rows go on after the header, written again";
    if (note.begun)
        return path +
               " was renamed or removed; the rows go on in a new file there, which begins with "
               "the header";
    if (written)
        return path + " was replaced by another file; the rows go on in it";
    return path + " was renamed or removed";
}
