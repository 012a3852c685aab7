// The panel settings file PanelSettings.cfg: the main panel's window state,
// position and size, and the connection set-up panel's IP address history.
#include "app/panel_settings.h"

#include "app/panel_geometry_setting.h"

#include "core/ini/ini_store.h"
#include "core/platform/settings_files.h"
#include "core/runtime/program_layout.h"
#include "core/runtime/runtime.h"
#include "core/text/program_info.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/settings_file_problems.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

const char* const kGeneralSection = "GENERAL INFO";
const char* const kPositionSection = "PANEL POSITION";
const char* const kAddressSection = "IP ADDRESSES";
const char* const kFileType = "Panel Settings";
constexpr const char* kPanelSettingsFile = "PanelSettings.cfg";
constexpr int kReadBufferSize = 1024;
// The address history is capped at ten entries both when read and when saved.
constexpr int kMaxHistoryEntries = 10;
constexpr int kComboBackground = 0xE0E0E0;

// Ini_Dispose runs when the owning unique_ptr goes out of scope, on every return path of the load
// and the save.
struct StoreDeleter {
    void operator()(IniStore* store) const { Ini_Dispose(store); }
};
using Store = std::unique_ptr<IniStore, StoreDeleter>;

// The main panel's position and size items, in the order they are saved.
struct GeometryItem {
    const char* tag;
    int attribute;
};
// Saved in this order; the reader looks the values up by tag, so the order only sets the layout of
// the file.
const GeometryItem kGeometry[] = {
    {"MAINPANEL LEFT", ATTR_LEFT},
    {"MAINPANEL TOP", ATTR_TOP},
    {"MAINPANEL WIDTH", ATTR_WIDTH},
    {"MAINPANEL HEIGHT", ATTR_HEIGHT},
};

// Set by SetUpPanelSettings; the save writes here, while the load reads from ProgramFileReadPath.
std::string& SettingsPath()
{
    static std::string path;
    return path;
}

// Entry numbers start at 1: the first address is stored under "IP ADDR 1".
std::string AddressTag(int number)
{
    return "IP ADDR " + std::to_string(number);
}

void ApplyWindowGeometry(IniText store, int mainPanel)
{
    const PanelGeometrySetting setting = ReadPanelGeometry(store);
    // Without the full-screen key the window is left as it was loaded.
    if (!setting.present)
        return;
    if (setting.maximised) {
        SetPanelAttribute(mainPanel, ATTR_WINDOW_ZOOM, VAL_MAXIMIZE);
        return;
    }
    // Brought onto the screens by the two operations, however large.
    SetPanelPos(mainPanel, setting.top, setting.left);
    SetPanelSize(mainPanel, setting.height, setting.width);
}

void RestoreAddressHistory(IniText store, int panel)
{
    int entries = 0;
    // With no LIST ITEMS key the combo box stays empty; a count above ten reads only the first ten
    // entries.
    if (Ini_GetInt(store, kAddressSection, "LIST ITEMS", entries) != kIniFound)
        return;
    entries = std::min(entries, kMaxHistoryEntries);
    int insertAt = 0;
    std::string address;
    for (int i = 1; i <= entries; ++i) {
        // A missing entry is skipped and takes no index: with entries 1 and 3 present and 2
        // missing, items go to indices 0 and 1.
        if (Ini_GetStringIntoBuffer(store, kAddressSection, AddressTag(i), address,
                                    kReadBufferSize) != kIniFound)
            continue;
        // Only entry 1 sets the field's current text; if that entry is missing, the field keeps
        // its value.
        if (i == 1)
            SetCtrlVal(panel, COMCONFP_IPADDRESS, address);
        Combo_InsertComboItem(panel, COMCONFP_IPADDRESS, insertAt++, address);
    }
}

} // namespace

void SetUpPanelSettings()
{
    const int panel = Panels().connectionSetup;
    // The combo box must exist on the address control before LoadPanelSettings inserts items;
    // DiscardPanelSettingsCombo removes it.
    Combo_NewComboBox(panel, COMCONFP_IPADDRESS);
    Combo_SetComboAttribute(panel, COMCONFP_IPADDRESS, COMBO_ATTR_BGCOLOR, kComboBackground);
    SettingsPath() = ProgramFilePath(kPanelSettingsFile);
    LoadPanelSettings();
}

void LoadPanelSettings()
{
    // Saved to the program directory; read from the administrator's defaults
    // while the program directory has none.
    const std::string source = ProgramFileReadPath(kPanelSettingsFile);
    Store store(Ini_New(0));
    const int status = Ini_ReadProgramFile(store.get(), source);
    // Nothing is applied from a file that cannot be read; its replacement when
    // the window closes is not a surprise then.
    if (const std::string problem = IniReadProblem(source, status); !problem.empty()) {
        ReportSettingsFileProblem(
            problem + " The window's geometry and the address history are not restored" +
            (status == kIniNotRegularFile ? "."
                                          : "; the file is replaced when the window closes."));
        return;
    }
    if (status != kIniOk)
        return; // no file
    std::string fileType;
    if (Ini_GetStringIntoBuffer(store.get(), kGeneralSection, "FILE TYPE:", fileType,
                                kReadBufferSize) != kIniFound)
        fileType.clear();
    // A missing FILE TYPE key counts as a mismatch, because the buffer was cleared.
    if (fileType != kFileType) {
        // Another kind of file: ignored as a whole.
        ReportSettingsFileProblem(source + " is not a panel settings file; it is ignored and "
                                           "replaced when the window closes.");
        return;
    }
    ApplyWindowGeometry(store.get(), Panels().mainPanel);
    RestoreAddressHistory(store.get(), Panels().connectionSetup);
}

void SavePanelSettings()
{
    Store store(Ini_New(0));
    Ini_PutString(store.get(), kGeneralSection, "FILE TYPE:", kFileType);
    Ini_PutString(store.get(), kGeneralSection, "SCOPE VERSION:", program_info::kVersionText);

    const int mainPanel = Panels().mainPanel;
    int value = 0;
    // The zoom state is stored as read; the reader takes the value 2 as maximised and any other
    // value as a normal window.
    GetPanelAttribute(mainPanel, ATTR_WINDOW_ZOOM, value);
    Ini_PutInt(store.get(), kPositionSection, "MAINPANEL FULLSCREEN", value);
    for (const GeometryItem& item : kGeometry) {
        // Reset for each item, so a failed read stores 0 instead of the previous item's value.
        value = 0;
        GetPanelAttribute(mainPanel, item.attribute, value);
        Ini_PutInt(store.get(), kPositionSection, item.tag, value);
    }

    const int panel = Panels().connectionSetup;
    int entries = 0;
    // A failed count query stores an empty history; more than ten items are cut to the first ten.
    if (Combo_GetComboAttribute(panel, COMCONFP_IPADDRESS, COMBO_ATTR_ITEM_COUNT, entries) < 0)
        entries = 0;
    entries = std::clamp(entries, 0, kMaxHistoryEntries);
    Ini_PutInt(store.get(), kAddressSection, "LIST ITEMS", entries);
    std::string address;
    for (int index = 0; index < entries; ++index) {
        address.clear();
        // Combo index 0 is stored as entry 1, matching the 1-based tags the loader reads.
        Combo_GetValueFromIndex(panel, COMCONFP_IPADDRESS, index, address);
        Ini_PutString(store.get(), kAddressSection, AddressTag(index + 1), address);
    }
    // A failure keeps the old file.
    if (Ini_WriteToFile(store.get(), SettingsPath()) != kIniOk &&
        !IsReplaceableByASave(SettingsPath()))
        ReportSettingsFileProblem(SettingsPath() +
                                  " is not a regular file; the panel settings are not saved.");
}

void DiscardPanelSettingsCombo()
{
    // Pairs with the Combo_NewComboBox call in SetUpPanelSettings.
    Combo_DiscardComboBox(Panels().connectionSetup, COMCONFP_IPADDRESS);
}
