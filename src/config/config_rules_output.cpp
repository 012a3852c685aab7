// Rules of the product parameter, output file and record mode configuration
// panels, with the run record's copies of the parameter enable flags and of
// the save-data flag.
#include "config/config_panels.h"

#include "core/configuration/config_record.h"
#include "core/output/run_record.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

namespace {

int IntOf(int panel, int control)
{
    int value = 0;
    GetCtrlVal(panel, control, value);
    return value;
}

void Show(int panel, int control, bool shown)
{
    SetCtrlAttribute(panel, control, ATTR_VISIBLE, shown ? 1 : 0);
}

void Dim(int panel, int control, bool dimmed)
{
    SetCtrlAttribute(panel, control, ATTR_DIMMED, dimmed ? 1 : 0);
}

// The run copy of the save-data flag := the save-data check box; whether it is set.
bool TakeSaveDataFlag()
{
    const int saveData = IntOf(Panels().outputFile, OUTPUTP_SAVEDATA);
    TheRunRecord().saveData = saveData;
    return saveData == 1;
}

void ShowParametersInFile(bool shown)
{
    for (int n = 1; n <= kProductParameters; ++n)
        Show(Panels().outputFile, OUTPUTP_PARAMINFILE(n), shown);
}

// One of the two file-name mode check boxes decides: the other becomes its
// opposite, and the parameter-in-file check boxes show only for automatic
// names (the deciding box set when paramsWhenSet, else cleared) with saving on.
void ApplyFileNameModeRule(int deciding, int other, bool paramsWhenSet)
{
    const int panel = Panels().outputFile;
    const bool set = IntOf(panel, deciding) != 0;
    SetCtrlVal(panel, other, set ? 0 : 1);
    bool params = set == paramsWhenSet;
    if (!TakeSaveDataFlag())
        params = false;
    ShowParametersInFile(params);
}

} // namespace

void ApplyProductParameterRule()
{
    const PanelRegistry& p = Panels();
    for (int n = 1; n <= kProductParameters; ++n) {
        const int enable = IntOf(p.productParameter, PRODPARAP_ENABLE(n));
        TheRunRecord().parameterEnable[static_cast<std::size_t>(n)] = enable;
        const bool disabled = enable == 0;
        Dim(p.productParameter, PRODPARAP_TEXT(n), disabled);
        // A disabled parameter is never part of a file name; enabling it
        // again leaves its check box as it is (cleared).
        if (disabled)
            SetCtrlVal(p.outputFile, OUTPUTP_PARAMINFILE(n), 0);
        Dim(p.outputFile, OUTPUTP_PARAMINFILE(n), disabled);
    }
}

void ApplyRecordModeRule()
{
    const int panel = Panels().recordMode;
    switch (IntOf(panel, RECCONFP_MODE)) {
    case 0:
        Show(panel, RECCONFP_INTERVAL, true);
        Show(panel, RECCONFP_COUNT, true);
        break;
    case 1:
        Show(panel, RECCONFP_INTERVAL, true);
        Show(panel, RECCONFP_COUNT, false);
        break;
    case 2:
        Show(panel, RECCONFP_INTERVAL, false);
        Show(panel, RECCONFP_COUNT, false);
        break;
    default: break; // an unknown mode leaves the fields as they are
    }
}

void ApplySaveDataRule()
{
    const int panel = Panels().outputFile;
    const bool shown = TakeSaveDataFlag();
    for (int control : {OUTPUTP_SELDIR, OUTPUTP_DIRECTORY, OUTPUTP_EXTENSION, OUTPUTP_MANUAL,
                        OUTPUTP_AUTOMATIC, OUTPUTP_DECORATION})
        Show(panel, control, shown);
    for (int n = 1; n <= kDataValues; ++n)
        Show(panel, OUTPUTP_DATASAVE(n), shown);
    ShowParametersInFile(shown);
}

void ApplyAutomaticNameRule()
{
    ApplyFileNameModeRule(OUTPUTP_AUTOMATIC, OUTPUTP_MANUAL, true);
}

void ApplyManualNameRule()
{
    ApplyFileNameModeRule(OUTPUTP_MANUAL, OUTPUTP_AUTOMATIC, false);
}
