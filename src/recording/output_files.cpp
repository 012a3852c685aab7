#include "recording/output_files.h"

#include "acquisition/output_file.h"
#include "config/config_file.h"
#include "core/configuration/config_record.h"
#include "core/output/output_names.h"
#include "core/output/run_record.h"
#include "core/text/run_texts.h"
#include "core/text/texts.h"
#include "link/link_state.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <array>
#include <vector>

namespace {

// Linux file names: letter case counts.
constexpr Qt::CaseSensitivity kFileNameCase = Qt::CaseSensitive;

bool SlotActive(int slot)
{
    return SlotOf(slot).active == 1;
}

std::size_t Index(int n)
{
    return static_cast<std::size_t>(n);
}

// The file dialog of manual names; false when it gave no file.
bool ChooseManualBase(std::string& base)
{
    FileSelectRequest request;
    request.defaultDirectory = ProgramDirectory();
    request.title = "OUTPUT FILE NAME";
    request.buttonLabel = "OK";
    request.restrictDirectory = false;
    request.restrictExtension = true;
    request.allowCancel = true;
    request.allowMakeDirectory = true;
    std::string chosen;
    if (FileSelectPopup(request, chosen) <= 0)
        return false;
    base = ManualFileNameBase(chosen);
    return true;
}

std::string AutomaticBase(int outputPanel, const std::string& directory)
{
    std::array<int, 11> parameterInFile{};
    for (int n = 1; n <= kProductParameters; ++n)
        GetCtrlVal(outputPanel, OUTPUTP_PARAMINFILE(n), parameterInFile[Index(n)]);
    return AutomaticFileNameBase(directory, parameterInFile, TheRunRecord().parameterValue);
}

// True when the two paths name the same file as written ("a/./b", "a/b").
bool SameFileAs(const std::string& a, const std::string& b)
{
    const auto clean = [](const std::string& path) {
        return QDir::cleanPath(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    };
    return clean(a).compare(clean(b), kFileNameCase) == 0;
}

// The first two active slots whose paths are the same file; false when every
// active slot has a file of its own.
bool FindSharedPath(const std::array<std::string, 9>& paths, int& first, int& second)
{
    for (int a = 1; a <= kSensorSlots; ++a) {
        for (int b = a + 1; b <= kSensorSlots && SlotActive(a); ++b) {
            if (SlotActive(b) && SameFileAs(paths[Index(a)], paths[Index(b)])) {
                first = a;
                second = b;
                return true;
            }
        }
    }
    return false;
}

} // namespace

int BuildOutputFilePaths()
{
    RunRecord& run = TheRunRecord();
    if (run.saveData != 1) {
        for (int s = 1; s <= kSensorSlots; ++s)
            run.outputFilePath[Index(s)] = kSavingDisabledPath;
        return 1;
    }

    const int outputPanel = Panels().outputFile;
    int manual = 0;
    std::string extension;
    std::string directory;
    GetCtrlVal(outputPanel, OUTPUTP_MANUAL, manual);
    GetCtrlVal(outputPanel, OUTPUTP_EXTENSION, extension);
    GetCtrlVal(outputPanel, OUTPUTP_DIRECTORY, directory);
    extension = CutToCapacity(extension, capacity::kFileExtension);
    directory = CutToCapacity(directory, capacity::kOutputDirectory);

    std::string base;
    if (manual == 1) {
        if (!ChooseManualBase(base))
            return 0;
    } else {
        base = AutomaticBase(outputPanel, directory);
    }
    ConfigurationPath() = CutToCapacity(base, capacity::kPath);

    // Every path is composed and checked before any is taken or looked at.
    std::array<std::string, 9> names;
    std::array<std::string, 9> paths;
    for (int s = 1; s <= kSensorSlots; ++s) {
        if (!SlotActive(s))
            continue;
        std::string name;
        GetCtrlVal(Panels().sensorDisplay[Index(s)], PAGEPC4_NAME, name);
        names[Index(s)] = CutToCapacity(name, capacity::kSensorName);
        paths[Index(s)] = OutputFilePath(base, names[Index(s)], extension);
        if (paths[Index(s)].size() > capacity::kPath) {
            MessagePopup("ATTENTION!", OutputPathTooLongText(paths[Index(s)]));
            return kOutputPathTooLong;
        }
    }

    int first = 0;
    int second = 0;
    if (FindSharedPath(paths, first, second)) {
        MessagePopup("ATTENTION!", SharedOutputPathText(first, names[Index(first)], second,
                                                        names[Index(second)], paths[Index(first)]));
        return kOutputPathShared;
    }

    std::vector<std::string> existing;
    for (int s = 1; s <= kSensorSlots; ++s) {
        if (!SlotActive(s))
            continue;
        run.sensorName[Index(s)] = names[Index(s)];
        run.outputFilePath[Index(s)] = paths[Index(s)];
        long long size = 0;
        if (GetFileInfo(paths[Index(s)], size) == 1)
            existing.push_back(paths[Index(s)]);
    }
    if (existing.empty())
        return 1;
    return ConfirmPopup("ATTENTION!", ReplaceQuestionText(existing)) == 1 ? 1 : 0;
}

int CreateOutputFiles()
{
    const RunRecord& run = TheRunRecord();
    if (run.saveData != 1)
        return 1;
    for (int s = 1; s <= kSensorSlots; ++s) {
        if (!SlotActive(s))
            continue;
        const std::string& path = run.outputFilePath[Index(s)];
        QFile file(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
        if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
            return 0;
        // A header that does not fit (a full disk) fails the start; the
        // pieces that were written are taken back.
        if (!WriteOutputHeader(file, run, run.sensorName[Index(s)])) {
            file.resize(0);
            return 0;
        }
    }
    return 1;
}
