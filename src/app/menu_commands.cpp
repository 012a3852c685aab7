// The File, Configure and View menus of the main panel.
#include "app/main_window.h"
#include "config/config_file.h"
#include "config/config_panels.h"
#include "ui/callback_table.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"

namespace {
const char* const kStartupFileName = "StartupFile.cfg";
const char* const kInfoTitle = "INFO!";
const char* const kStartupSavedText = "File has been saved as \nstartup configuration file.";

// The configuration file pop-up of the Load and Save configuration items.
// Returns true when a file was chosen; its path is then the configuration path.
bool ChooseConfigurationFile(const char* purpose)
{
    FileSelectRequest request;
    request.purpose = purpose;
    request.defaultDirectory = ConfigurationPath();
    request.defaultFileSpec = "config.cfg";
    request.fileTypeList = "*.cfg";
    request.title = "config";
    request.buttonLabel = "OK";
    request.restrictDirectory = false;
    request.restrictExtension = true;
    request.allowCancel = true;
    request.allowMakeDirectory = true;
    std::string path;
    if (FileSelectPopup(request, path) <= 0)
        return false;
    ConfigurationPath() = path;
    return true;
}
} // namespace

void CBF_MenuBarFile(int /*menuBar*/, int menuItem, void* /*callbackData*/, int /*panel*/)
{
    switch (menuItem) {
    case MENUBAR_FILE_LOAD:
        if (ChooseConfigurationFile("Load a configuration file")) {
            LoadConfigurationFile();
            ApplyConfigurationRules();
        }
        break;
    case MENUBAR_FILE_SAVE:
        if (ChooseConfigurationFile("Save the configuration to a file"))
            SaveConfigurationFile();
        break;
    case MENUBAR_FILE_STARTUP:
        // A failed save has already told the operator so; only a file that
        // was really written is announced as saved.
        ConfigurationPath() = ProgramFilePath(kStartupFileName);
        if (SaveConfigurationFile() == 1)
            MessagePopup(kInfoTitle, kStartupSavedText);
        break;
    default: break;
    }
}

void CBF_MenuBarConfigure(int /*menuBar*/, int menuItem, void* /*callbackData*/, int /*panel*/)
{
    const PanelRegistry& r = Panels();
    switch (menuItem) {
    case MENUBAR_CONFIGURE_SENSORS: InstallPopup(r.sensorConfig); break;
    case MENUBAR_CONFIGURE_PRODUCT: InstallPopup(r.productParameter); break;
    case MENUBAR_CONFIGURE_OUTPUT: InstallPopup(r.outputFile); break;
    case MENUBAR_CONFIGURE_RECMODE: InstallPopup(r.recordMode); break;
    default: break;
    }
}

void CBF_MenuBarViewData(int /*menuBar*/, int menuItem, void* /*callbackData*/, int /*panel*/)
{
    const PanelRegistry& r = Panels();
    switch (menuItem) {
    case MENUBAR_VIEW_PAGE1: ShowPage(r.firstPage); break;
    case MENUBAR_VIEW_PAGE2: ShowPage(r.secondPage); break;
    case MENUBAR_VIEW_SUMMARY: ShowPage(r.summaryPage); break;
    default: break;
    }
}
