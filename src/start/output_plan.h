// The output files of a recording run's start, the same for the window and
// the recorder: every active slot's path is composed (manual or automatic
// names), refused when it is too long or names the file of another slot, and
// checked for a file already there; then each file is created with the run's
// header, or an existing one is continued or replaced, as whoever runs the
// start decided. Nothing is touched until every path has been checked.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class AcquisitionSession;
class EventLog;

// The output file path of every slot while the run's save-data flag is off.
inline constexpr const char* kSavingDisabledPath = "Data saving is disabled";

// What the run's output file settings say (from the panels or a
// configuration record), already cut to their capacities.
struct OutputSettings {
    bool manualName = false;
    std::string directory;
    std::string extension;
    std::array<int, 11> parameterInFile{}; // 1 to 10
    // The run sensor name of every slot 1 to 8.
    std::array<std::string, 9> sensorNames;
};

enum class FileUse {
    Create,   // made anew (an existing file is emptied) with the run's header
    Continue, // an existing file that begins with the run's header: rows follow it
};

// A file found at one of the run's paths.
struct ExistingFile {
    int slot = 0;
    std::string path;
    bool beginsWithHeader = false; // the header this run writes
    std::int64_t keepLength = 0;   // >0: a torn last row is cut back to this length
    std::int64_t cutBytes = 0;     // the bytes after the last whole row
    bool cutAllZero = false;       // they are all zero bytes
    FileUse use = FileUse::Create;
};

class OutputPrompts {
public:
    virtual ~OutputPrompts() = default;
    // The base of manual file names (the chosen file's path); false when
    // none was given.
    virtual bool manualBase(std::string& base) = 0;
    // A path is refused: the text says why (too long, the file of another
    // sensor).
    virtual void refused(const std::string& text) = 0;
    // Files exist at the run's paths: decide each one's use; false gives up
    // the start.
    virtual bool useExisting(std::vector<ExistingFile>& files) = 0;
};

enum class OutputPlan {
    Ready,       // every active slot has its path (or saving is off)
    NoFileName,  // no manual base was given
    PathTooLong, // refused: a path longer than 259 bytes
    PathShared,  // refused: two active slots would write into one file
    GivenUp,     // the existing files were not to be used
};

// Names every active slot's output file in the session's run record (sensor
// name and path), after every path was checked. existing: the files found,
// with their use decided. base: the base the paths were composed from.
[[nodiscard]] OutputPlan PlanOutputFiles(AcquisitionSession& session,
                                         const OutputSettings& settings, OutputPrompts& prompts,
                                         std::vector<ExistingFile>& existing, std::string& base);

// Creates every active slot's file with its header, or continues an existing
// one as decided. Events (created, continued, a torn row cut) go to the log
// when one is given. False at the first file that could not be made, whose
// path is then in failedPath and the system's reason in failedReason (when
// given); the files before it keep their headers.
[[nodiscard]] bool MakeOutputFiles(AcquisitionSession& session,
                                   const std::vector<ExistingFile>& existing, EventLog* log,
                                   std::string& failedPath, std::string* failedReason = nullptr);
