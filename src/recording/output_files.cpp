/*
 * Reads the output file panel's manual-name choice, extension, directory and per-parameter flags,
 * plus each sensor display's name, into settings, and hands them to the output plan step together
 * with window prompts for the dialog, refusals and replacement. The existing files that step finds
 * are kept in a static list that CreateOutputFiles then uses, so BuildOutputFilePaths must run
 * first. A failed creation leaves its path and reason for OutputFileFailure.
 */
#include "recording/output_files.h"

#include "config/config_file.h"
#include "core/configuration/config_record.h"
#include "core/output/output_names.h"
#include "core/output/run_record.h"
#include "core/text/texts.h"
#include "start/output_plan.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <string>
#include <vector>

namespace {

// Keeps a 1-based slot or parameter number as the array index, so these loops never read element
// 0.
std::size_t Index(int n)
{
    return static_cast<std::size_t>(n);
}

// The window's answers to the output file step: the file dialog of manual
// names, a message for a refused path, the replace question for files that
// exist (all are replaced, or the start is given up).
class WindowOutputPrompts final : public OutputPrompts {
public:
    bool manualBase(std::string& base) override
    {
        FileSelectRequest request;
        request.defaultDirectory = ProgramDirectory();
        request.title = "OUTPUT FILE NAME";
        request.purpose = "Name the output files of this run";
        request.buttonLabel = "OK";
        request.restrictDirectory = false;
        request.restrictExtension = true;
        request.allowCancel = true;
        request.allowMakeDirectory = true;
        // Only a positive dialog result counts as a chosen name. Any other result gives false.
        return FileSelectPopup(request, base) > 0;
    }

    void refused(const std::string& text) override { MessagePopup("ATTENTION!", text); }

    bool useExisting(std::vector<ExistingFile>& files) override
    {
        std::vector<std::string> paths;
        for (const ExistingFile& file : files)
            paths.push_back(file.path);
        // Every file is marked for creation before the question is asked. Only the confirm answer
        // of 1 lets the start go on.
        for (ExistingFile& file : files)
            file.use = FileUse::Create;
        return ConfirmPopup("ATTENTION!", ReplaceQuestionText(paths)) == 1;
    }
};

// The files found by the last naming step, for the creation step.
std::vector<ExistingFile>& FoundFiles()
{
    static std::vector<ExistingFile> found;
    return found;
}

} // namespace

int BuildOutputFilePaths()
{
    const int outputPanel = Panels().outputFile;
    OutputSettings settings;
    int manual = 0;
    GetCtrlVal(outputPanel, OUTPUTP_MANUAL, manual);
    // Only a control value of exactly 1 selects manual names.
    settings.manualName = manual == 1;
    GetCtrlVal(outputPanel, OUTPUTP_EXTENSION, settings.extension);
    GetCtrlVal(outputPanel, OUTPUTP_DIRECTORY, settings.directory);
    // Panel texts are cut to their record capacities before planning, so the plan never sees
    // longer text than can be kept.
    settings.extension = CutToCapacity(settings.extension, capacity::kFileExtension);
    settings.directory = CutToCapacity(settings.directory, capacity::kOutputDirectory);
    for (int n = 1; n <= kProductParameters; ++n)
        GetCtrlVal(outputPanel, OUTPUTP_PARAMINFILE(n), settings.parameterInFile[Index(n)]);
    for (int s = 1; s <= kSensorSlots; ++s) {
        std::string name;
        GetCtrlVal(Panels().sensorDisplay[Index(s)], PAGEPC4_NAME, name);
        settings.sensorNames[Index(s)] = CutToCapacity(name, capacity::kSensorName);
    }

    WindowOutputPrompts prompts;
    std::string base;
    const OutputPlan plan = PlanOutputFiles(WindowSession(), settings, prompts, FoundFiles(), base);
    // The base is kept in the configuration path, also when a path is refused.
    if (plan != OutputPlan::NoFileName && TheRunRecord().saveData == 1)
        ConfigurationPath() = CutToCapacity(base, capacity::kPath);
    // NoFileName and GivenUp both fall through to 0, so a cancelled dialog and a refused
    // replacement look the same to the caller.
    switch (plan) {
    case OutputPlan::Ready: return 1;
    case OutputPlan::PathTooLong: return kOutputPathTooLong;
    case OutputPlan::PathShared: return kOutputPathShared;
    case OutputPlan::NoFileName:
    case OutputPlan::GivenUp: break;
    }
    return 0;
}

int CreateOutputFiles()
{
    std::string failed;
    std::string reason;
    // Works on the same found-file list that the naming step filled. On failure, failed holds the
    // path and reason holds the system's text.
    if (MakeOutputFiles(WindowSession(), FoundFiles(), nullptr, failed, &reason)) {
        OutputFileFailure().clear();
        return 1;
    }
    // The path comes first and the reason on the next line, as the start sequence shows them below
    // its fixed text.
    OutputFileFailure() = failed + "\n" + reason;
    return 0;
}

std::string& OutputFileFailure()
{
    // The text stays until the next CreateOutputFiles call, which clears it on success.
    static std::string failure;
    return failure;
}
