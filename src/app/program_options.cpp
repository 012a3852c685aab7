/*
 * Keeps one process-wide ProgramOptions record. It fills that record from the options file or
 * resets it to the defaults, and after every change pushes it to the reconnector and the link-loss
 * notice through PutOptionsInForce. Loading uses the read path and saving writes the program
 * directory path, each through an INI store that is disposed on every return.
 */
#include "app/program_options.h"

#include "acquisition/reconnect.h"
#include "app/program_seams.h"
#include "core/ini/ini_store.h"
#include "core/platform/settings_files.h"
#include "core/runtime/program_layout.h"
#include "core/runtime/runtime.h"
#include "display/link_loss_display.h"
#include "ui/settings_file_problems.h"
#include "ui/window_session.h"

#include <memory>

namespace {

const char* const kOptionsSection = "OPTIONS";
const char* const kReconnectTag = "RECONNECT LOST SENSORS";
// 64 * 1024 = 65536 bytes, passed both to the read and to the problem report so the message names
// the same limit.
constexpr std::size_t kOptionsFileLimit = 64 * 1024;

struct StoreDeleter {
    void operator()(IniStore* store) const { Ini_Dispose(store); }
};
using Store = std::unique_ptr<IniStore, StoreDeleter>;

// Function-local static, built on first use, so callers before LoadProgramOptions see the
// defaults.
ProgramOptions& Options()
{
    static ProgramOptions options;
    return options;
}

} // namespace

const ProgramOptions& CurrentOptions()
{
    return Options();
}

void LoadProgramOptions()
{
    ProgramOptions options;
    Store store(Ini_New(0));
    const std::string path = ProgramFileReadPath(kOptionsFile);
    const int status = Ini_ReadProgramFile(store.get(), path, kOptionsFileLimit);
    if (const std::string problem = IniReadProblem(path, status, kOptionsFileLimit);
        !problem.empty())
        ReportSettingsFileProblem(problem + " The options keep their defaults.");
    if (status == kIniOk) {
        // Only a found key changes the default; any non-zero number, e.g. 5, means on and 0 means
        // off.
        int value = 1;
        if (Ini_GetInt(store.get(), kOptionsSection, kReconnectTag, value) == kIniFound)
            options.reconnectLostSensors = value != 0;
    }
    Options() = options;
    PutOptionsInForce();
}

bool ApplyProgramOptions(const ProgramOptions& options, std::string& error)
{
    // Put in force before the write, so a failed save still leaves the new options active.
    Options() = options;
    PutOptionsInForce();
    Store store(Ini_New(0));
    Ini_PutInt(store.get(), kOptionsSection, kReconnectTag, options.reconnectLostSensors ? 1 : 0);
    const std::string path = ProgramFilePath(kOptionsFile);
    const int status = Ini_WriteToFile(store.get(), path);
    if (status == kIniOk)
        return true;
    error = "The options could not be saved to " + path + " (error " + std::to_string(status) +
            (IsReplaceableByASave(path) ? "" : ": it is not a regular file") + ").";
    return false;
}

void PutOptionsInForce()
{
    WindowReconnector().setRetrying(Options().reconnectLostSensors);
    SetLinkLossRetrying(Options().reconnectLostSensors);
}

void ResetProgramOptions()
{
    Options() = ProgramOptions{};
    PutOptionsInForce();
}
