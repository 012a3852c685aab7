// User-interface platform layer: panels loaded from the panel resource files
// (Qt Designer XML), their controls, menu bars, pop-ups, the blocking dialogs,
// the timer control and the event loop. The rest of the program reaches the
// toolkit only through these operations; each is a thin wrapper over Qt.
//
// Handles are small positive integers. Operations that can fail return a
// negative code (UIE_*) and never throw. Texts are UTF-8 byte strings.
#pragma once

#include "core/runtime/runtime.h"

#include <string>

// ---------------------------------------------------------------- events
enum UiEvent {
    EVENT_NONE = 0,
    EVENT_COMMIT = 1,
    EVENT_RIGHT_CLICK = 5,
    EVENT_RIGHT_DOUBLE_CLICK = 6,
    EVENT_CLOSE = 12,
    EVENT_TIMER_TICK = 20,
};

// ---------------------------------------------------------------- callbacks
using PanelCallbackPtr = int (*)(int panel, int event, void* callbackData, int eventData1,
                                 int eventData2);
using CtrlCallbackPtr = int (*)(int panel, int control, int event, void* callbackData,
                                int eventData1, int eventData2);
using MenuCallbackPtr = void (*)(int menuBar, int menuItem, void* callbackData, int panel);

// The resource files name callbacks by text (dynamic property "callback" on a
// panel, control or menu). The program registers every such name before it
// loads panels; a resource that names an unregistered callback does not load.
void RegisterPanelCallback(const char* name, PanelCallbackPtr fn);
void RegisterCtrlCallback(const char* name, CtrlCallbackPtr fn);
void RegisterMenuCallback(const char* name, MenuCallbackPtr fn);

// Control, menu and menu item identifiers: the program's constants and the
// objectName each has in the resource files. A panel whose objectName is P
// must hold every registered name that starts with "P_"; a menu bar named M
// every name that starts with "M_". Missing names make LoadPanel fail.
struct ControlName {
    int id;
    const char* name;
};
void RegisterControlNames(const ControlName* table, int count);

// ---------------------------------------------------------------- error codes
enum UiError {
    UIE_NO_ERROR = 0,
    UIE_INVALID_PANEL = -1,
    UIE_INVALID_CONTROL = -2,
    UIE_RESOURCE_FILE_NOT_FOUND = -3,
    UIE_RESOURCE_NOT_FOUND = -4,
    UIE_BAD_RESOURCE = -5,
    UIE_UNKNOWN_CALLBACK = -6,
    UIE_INVALID_ATTRIBUTE = -7,
    UIE_INVALID_VALUE = -8,
    UIE_NO_POPUP = -9,
    UIE_INVALID_MENU = -10,
};

// ---------------------------------------------------------------- panels
// Loads the panel with the given resource number (dynamic property
// "resourceNumber" of a direct child of the file's root widget) from the named
// file in the program directory (a file name without directory) or at the given
// path. Every call yields a new instance, hidden. parent 0 = top-level window.
// Failures leave nothing behind: UIE_INVALID_PANEL (parent), UIE_RESOURCE_FILE_NOT_FOUND,
// UIE_BAD_RESOURCE (not a panel file, or a callback on an unregistered control),
// UIE_RESOURCE_NOT_FOUND (number), UIE_INVALID_CONTROL (a registered name missing),
// UIE_UNKNOWN_CALLBACK. LastPanelLoadError() (ui_access.h) tells which.
int LoadPanel(int parentPanel, const std::string& resourceFile, int resourceNumber);
int DisplayPanel(int panel);    // a child shows only while its parent does
int HidePanel(int panel);       // an installed pop-up is removed
int DiscardPanel(int panel);    // takes its child panels with it
int GetPanelMenuBar(int panel); // menu bar handle, negative if the panel has none
// The height of the panel's menu bar in design pixels, where what lies below
// it starts; 0 when the panel has none.
int GetPanelMenuBarHeight(int panel);

// Modal pop-ups: the top-level panel is shown as an application-modal window
// over the window below it and the call returns at once; pop-ups stack.
// RemovePopup(0) removes the topmost pop-up, RemovePopup(panel) that one;
// UIE_NO_POPUP when there is none.
int InstallPopup(int panel);
int RemovePopup(int panelOrZero);

// ---------------------------------------------------------------- attributes
enum UiAttribute {
    ATTR_DIMMED = 1,
    ATTR_VISIBLE,
    ATTR_TEXT_BGCOLOR, // 0xRRGGBB
    ATTR_TEXT_COLOR,   // 0xRRGGBB
    ATTR_INTERVAL,     // timer control, seconds (double)
    ATTR_ENABLED,      // timer control
    ATTR_MAX_ENTRY_LENGTH,
    ATTR_TITLE,       // panel title (text)
    ATTR_WINDOW_ZOOM, // VAL_NO_ZOOM, VAL_MINIMIZE, VAL_MAXIMIZE
    ATTR_LEFT,
    ATTR_TOP,
    ATTR_WIDTH,
    ATTR_HEIGHT,
};
enum UiZoom { VAL_NO_ZOOM = 0, VAL_MINIMIZE = 1, VAL_MAXIMIZE = 2 };
constexpr int VAL_AUTO_CENTER = -2147483647; // SetPanelPos: centre on the screen

int SetCtrlAttribute(int panel, int control, int attribute, int value);
int SetCtrlAttribute(int panel, int control, int attribute, double value);
int GetCtrlAttribute(int panel, int control, int attribute, int& value);
int GetCtrlAttribute(int panel, int control, int attribute, double& value);

int SetPanelAttribute(int panel, int attribute, int value);
int SetPanelAttribute(int panel, int attribute, const std::string& value);
int GetPanelAttribute(int panel, int attribute, int& value);
int GetPanelAttribute(int panel, int attribute, std::string& value);
int SetPanelPos(int panel, int top, int left); // VAL_AUTO_CENTER for either: centred
int SetPanelSize(int panel, int height, int width);

int SetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, int value); // ATTR_DIMMED
int GetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, int& value);

// ---------------------------------------------------------------- values
// Check boxes, rings (combo boxes used as a choice of numbered items), spin
// boxes and numeric displays hold integers; numeric displays also doubles;
// labels, text fields and text displays hold texts. A ring or spin box keeps
// any value it is given, also one outside its items or range, and gives that
// value back; it shows such a value as unknown until the operator picks one.
int SetCtrlVal(int panel, int control, int value);
int SetCtrlVal(int panel, int control, double value);
int SetCtrlVal(int panel, int control, const std::string& value);
int SetCtrlVal(int panel, int control, const char* value);
// Sets count controls of one panel to whole numbers, controls[i] to values[i],
// as SetCtrlVal does one by one: for displays refreshed many times a second.
// Returns the first error; the other controls are still set.
int SetCtrlVals(int panel, const int* controls, const int* values, int count);
int GetCtrlVal(int panel, int control, int& value);
int GetCtrlVal(int panel, int control, double& value);
int GetCtrlVal(int panel, int control, std::string& value);

// ---------------------------------------------------------------- event loop
int RunUserInterface(); // runs callbacks one at a time until quit; returns the quit code
// Takes effect once control is back in RunUserInterface (after the callbacks,
// nested event processing and modal dialogs above it have returned); does
// nothing while RunUserInterface is not running.
int QuitUserInterface(int code);

// ---------------------------------------------------------------- dialogs
// Every blocking operator dialog goes through one seam: Qt dialogs in the
// program, scripted answers in tests.
enum FileSelectResult {
    VAL_NO_FILE_SELECTED = 0,
    VAL_EXISTING_FILE_SELECTED = 1,
    VAL_NEW_FILE_SELECTED = 2
};
enum DirSelectResult { VAL_NO_DIRECTORY_SELECTED = 0, VAL_DIRECTORY_SELECTED = 1 };

struct FileSelectRequest {
    std::string defaultDirectory;
    std::string defaultFileSpec;
    std::string fileTypeList; // filter such as "*.cfg"; empty = every file
    std::string title;
    std::string purpose; // what the file is chosen for, told to screen readers beside the title
    std::string buttonLabel;
    bool restrictDirectory = false;
    bool restrictExtension = false;
    bool allowCancel = true;
    bool allowMakeDirectory = true;
};

class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    virtual void message(const std::string& title, const std::string& text) = 0;
    virtual int confirm(const std::string& title, const std::string& text) = 0; // 1 yes, 0 no
    virtual void prompt(const std::string& title, const std::string& message, std::string& answer,
                        int maxLength) = 0;
    virtual int fileSelect(const FileSelectRequest& request, std::string& path) = 0;
    virtual int dirSelect(const std::string& defaultDirectory, const std::string& title,
                          bool allowCancel, bool allowMakeDirectory, std::string& path) = 0;
    // The print dialog: 1 and the chosen printer's name, or 0 when cancelled.
    virtual int choosePrinter(std::string& printerName) = 0;
};
// nullptr puts the Qt dialogs back. The seam is not owned.
void SetDialogSeam(DialogSeam* seam);

int MessagePopup(const std::string& title, const std::string& text);
int ConfirmPopup(const std::string& title, const std::string& text);
int PromptPopup(const std::string& title, const std::string& message, std::string& answer,
                int maxLength);
int FileSelectPopup(const FileSelectRequest& request, std::string& path);
int DirSelectPopup(const std::string& defaultDirectory, const std::string& title, int allowCancel,
                   int allowMakeDirectory, std::string& path);
// 1 when a printer was chosen (its name in printerName), 0 when cancelled.
// Printing into a PDF file is named by the file's URL ("file:///...").
int PrintDialogPopup(std::string& printerName);

// ---------------------------------------------------------------- utilities
int SetWaitCursor(int on);

// ---------------------------------------------------------------- combo box
// Turns a text field into an editable combo box (same place, name, callback
// and value) with a drop-down list of items.
int Combo_NewComboBox(int panel, int control);
int Combo_DiscardComboBox(int panel, int control);
int Combo_InsertComboItem(int panel, int control, int index, const std::string& text); // -1 = end
int Combo_DeleteComboItem(int panel, int control, int index, int count); // count -1 = to end
int Combo_GetIndexFromValue(int panel, int control, int& index, const std::string& text); // -1 none
int Combo_GetValueFromIndex(int panel, int control, int index, std::string& text);
enum ComboAttribute { COMBO_ATTR_ITEM_COUNT = 1, COMBO_ATTR_BGCOLOR };
int Combo_GetComboAttribute(int panel, int control, int attribute, int& value);
int Combo_SetComboAttribute(int panel, int control, int attribute, int value);

// ---------------------------------------------------------------- password field
// Masks a text field: every character shows as the mask character.
enum PasswordAttribute { ATTR_PASSWORD_MAX_LENGTH = 1, ATTR_PASSWORD_MASK_CHARACTER };
int PasswordCtrl_ConvertFromString(int panel, int control);
int PasswordCtrl_SetAttribute(int panel, int control, int attribute, int value);
