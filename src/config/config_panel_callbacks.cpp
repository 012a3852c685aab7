// Callbacks of the configuration panels: control commits run the rules that
// depend on the committed control, and closing a configuration pop-up keeps
// its values and reminds the operator to save them. Every callback ignores
// the events it does not name and returns 0.
#include "acquisition/acquisition.h"
#include "config/config_file.h"
#include "config/config_panels.h"
#include "core/configuration/config_record.h"
#include "core/text/texts.h"
#include "link/transport.h"
#include "ui/callback_table.h"
#include "ui/panel_ids.h"
#include "ui/panel_registry.h"
#include "ui/platform/ui_platform.h"
#include "ui/window_session.h"

#include <QFileInfo>
#include <QString>

namespace {

std::string TextOf(int panel, int control)
{
    std::string text;
    GetCtrlVal(panel, control, text);
    return text;
}

// The committed text field's text offends: the operator is warned.
bool WarnOfForbiddenCharacters(int panel, int control)
{
    if (!HasForbiddenFileNameCharacter(TextOf(panel, control)))
        return false;
    MessagePopup(kForbiddenCharacterTitle, kForbiddenCharacterText);
    return true;
}

// A configuration pop-up closes: the values stay in its controls, which are the
// configuration; the operator is reminded that nothing was saved.
void CloseWithReminder()
{
    MessagePopup(kConfigReminderTitle, kConfigReminderText);
    RemovePopup(0);
}

// Where the directory chooser opens: at its fixed start directory when there
// is one, else at the output directory the panel shows.
std::string DirectoryChooserStart()
{
    if (QFileInfo(QString::fromLatin1(kSelectDirectoryStart)).isDir())
        return kSelectDirectoryStart;
    return TextOf(Panels().outputFile, OUTPUTP_DIRECTORY);
}

} // namespace

// ------------------------------------------------------------ sensor slot panels

int CBF_CbEnableSensor(int panel, int /*control*/, int event, void* /*callbackData*/,
                       int /*eventData1*/, int /*eventData2*/)
{
    if (event == EVENT_COMMIT)
        ApplySensorEnableRule(panel);
    return 0;
}

int CBF_StringInsNameSensors(int panel, int control, int event, void* /*callbackData*/,
                             int /*eventData1*/, int /*eventData2*/)
{
    if (event == EVENT_COMMIT && !WarnOfForbiddenCharacters(panel, control))
        CopySensorNames();
    return 0;
}

int CBF_ButtonSelComSens(int panel, int /*control*/, int event, void* /*callbackData*/,
                         int /*eventData1*/, int /*eventData2*/)
{
    if (event != EVENT_COMMIT || SensorSlotOfPanel(panel) == 0)
        return 0;
    // The fixed slot caption, never the operator's sensor name, tells the
    // connection set-up panel which slot it assigns to.
    SetCtrlVal(Panels().connectionSetup, COMCONFP_TARGET, TextOf(panel, SLOTP_CAPTION));
    InstallPopup(Panels().connectionSetup);
    return 0;
}

// ------------------------------------------------------------ product parameter panel

int CBF_CbEnaProParas(int /*panel*/, int /*control*/, int event, void* /*callbackData*/,
                      int /*eventData1*/, int /*eventData2*/)
{
    if (event == EVENT_COMMIT)
        ApplyProductParameterRule();
    return 0;
}

int CBF_StringProdPara(int panel, int control, int event, void* /*callbackData*/,
                       int /*eventData1*/, int /*eventData2*/)
{
    if (event == EVENT_COMMIT)
        WarnOfForbiddenCharacters(panel, control);
    return 0;
}

// ------------------------------------------------------------ output file configuration panel

int CBF_CbEnaSaveData(int /*panel*/, int /*control*/, int event, void* /*callbackData*/,
                      int /*eventData1*/, int /*eventData2*/)
{
    if (event == EVENT_COMMIT) {
        ApplySaveDataRule();
        ApplyAutomaticNameRule();
        ApplyManualNameRule();
    }
    return 0;
}

int CBF_CbEnaOutPathAuto(int /*panel*/, int /*control*/, int event, void* /*callbackData*/,
                         int /*eventData1*/, int /*eventData2*/)
{
    if (event == EVENT_COMMIT)
        ApplyAutomaticNameRule();
    return 0;
}

int CBF_CbEnaOutPathMan(int /*panel*/, int /*control*/, int event, void* /*callbackData*/,
                        int /*eventData1*/, int /*eventData2*/)
{
    if (event == EVENT_COMMIT)
        ApplyManualNameRule();
    return 0;
}

// The chosen directory becomes the output directory and the configuration
// path, where the next configuration file dialog starts. Cancel changes nothing.
int CBF_ButtonSelOutDir(int /*panel*/, int /*control*/, int event, void* /*callbackData*/,
                        int /*eventData1*/, int /*eventData2*/)
{
    if (event != EVENT_COMMIT)
        return 0;
    std::string path;
    if (DirSelectPopup(DirectoryChooserStart(), kSelectDirectoryTitle, 1, 1, path) !=
        VAL_DIRECTORY_SELECTED)
        return 0;
    SetCtrlVal(Panels().outputFile, OUTPUTP_DIRECTORY,
               CutToCapacity(path, capacity::kOutputDirectory));
    ConfigurationPath() = CutToCapacity(path, capacity::kPath);
    return 0;
}

// ------------------------------------------------------------ record mode configuration panel

int CBF_EditSelectDataRec(int /*panel*/, int /*control*/, int event, void* /*callbackData*/,
                          int /*eventData1*/, int /*eventData2*/)
{
    if (event == EVENT_COMMIT)
        ApplyRecordModeRule();
    return 0;
}

// ------------------------------------------------------------ the four configuration pop-ups

int CBF_SENSCONFP(int /*panel*/, int event, void* /*callbackData*/, int /*eventData1*/,
                  int /*eventData2*/)
{
    if (event == EVENT_CLOSE)
        CloseWithReminder();
    return 0;
}

// Closing the product parameter panel also ends every open sensor link.
int CBF_PRODPARAP(int /*panel*/, int event, void* /*callbackData*/, int /*eventData1*/,
                  int /*eventData2*/)
{
    if (event == EVENT_CLOSE) {
        CloseAllLinks(WindowSession(), 0);
        CloseWithReminder();
    }
    return 0;
}

int CBF_OUTPUTP(int /*panel*/, int event, void* /*callbackData*/, int /*eventData1*/,
                int /*eventData2*/)
{
    if (event == EVENT_CLOSE)
        CloseWithReminder();
    return 0;
}

int CBF_RECCONFP(int /*panel*/, int event, void* /*callbackData*/, int /*eventData1*/,
                 int /*eventData2*/)
{
    if (event == EVENT_CLOSE)
        CloseWithReminder();
    return 0;
}
