// Every callback that the panel resource files name, by the name they use.
// RegisterQuarvelCallbacks makes them known to the platform layer before the
// first panel is loaded.
#pragma once

// Panel callbacks: (panel, event, callback data, event data 1, event data 2).
int CBF_MAINP(int panel, int event, void* callbackData, int eventData1, int eventData2);
// Every panel callback has exactly this parameter list and an int result, so they all share one
// function type and can be held together by name. Their names must stay as the panel resource
// files write them.
int CBF_PAGEP(int panel, int event, void* callbackData, int eventData1, int eventData2);
// These two have the same signature as CBF_PAGEP but are separate functions, so each can be named
// on its own.
int CBF_PAGEPC4(int panel, int event, void* callbackData, int eventData1, int eventData2);
int CBF_PAGEPC8(int panel, int event, void* callbackData, int eventData1, int eventData2);
int CBF_SENSCONFP(int panel, int event, void* callbackData, int eventData1, int eventData2);
int CBF_PRODPARAP(int panel, int event, void* callbackData, int eventData1, int eventData2);
int CBF_OUTPUTP(int panel, int event, void* callbackData, int eventData1, int eventData2);
int CBF_RECCONFP(int panel, int event, void* callbackData, int eventData1, int eventData2);
int CBF_COMCONFP(int panel, int event, void* callbackData, int eventData1, int eventData2);
// The password panel and the change-password panel each have their own panel callback; the control
// callbacks grouped under them below belong to the same two panels.
int CBF_PASSWORDP(int panel, int event, void* callbackData, int eventData1, int eventData2);
int CBF_CHANGEPWP(int panel, int event, void* callbackData, int eventData1, int eventData2);

// Control callbacks: (panel, control, event, callback data, event data 1, event data 2).
#define QUARVEL_DECLARE_CTRL_CALLBACK(name)                                                        \
    int name(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// This is an X-macro: the list takes a macro X and applies it to each name in turn, so the same
// list can be expanded again with a different X, and every name added here is covered by each
// expansion. The group headings inside are block comments because a line comment would swallow the
// lines joined by the backslashes.
#define QUARVEL_CTRL_CALLBACKS(X)                                                                  \
    /* main panel */                                                                               \
    X(CBF_TimerSlowDown)                                                                           \
    /* sensor slot panel */                                                                        \
    X(CBF_CbEnableSensor)                                                                          \
    X(CBF_StringInsNameSensors)                                                                    \
    X(CBF_ButtonSelComSens)                                                                        \
    /* product parameter panel */                                                                  \
    X(CBF_CbEnaProParas)                                                                           \
    X(CBF_StringProdPara)                                                                          \
    /* output file configuration panel */                                                          \
    X(CBF_CbEnaSaveData)                                                                           \
    X(CBF_ButtonSelOutDir)                                                                         \
    X(CBF_CbEnaOutPathMan)                                                                         \
    X(CBF_CbEnaOutPathAuto)                                                                        \
    /* record mode configuration panel */                                                          \
    X(CBF_EditSelectDataRec)                                                                       \
    /* connection set-up panel */                                                                  \
    X(CBF_EditConfComProtocol)                                                                     \
    X(CBF_EditSelectConfComPort)                                                                   \
    X(CBF_EditSelectConfBaudrate)                                                                  \
    X(CBF_StringConfIpAdress)                                                                      \
    X(CBF_StringConfPortNumber)                                                                    \
    X(CBF_ButtonConfTryToConnect)                                                                  \
    X(CBF_ButtonAssignConSetToSensor)                                                              \
    X(CBF_DispStatus)                                                                              \
    /* password entry and change-password panels */                                                \
    X(CBF_StringEnterPW)                                                                           \
    X(CBF_StringEnterChgPW)                                                                        \
    X(CBF_SringNewPW)                                                                              \
    X(CBF_SringConfirmPW)                                                                          \
    X(CBF_CheckBoxEnaPwProtecion)                                                                  \
    X(CBF_ButtonSavePwChange)
// Expanding the list with the declaring macro gives one control-callback declaration per name, in
// list order. The helper macro is undefined right after, so it does not leak into files that
// include this header, while QUARVEL_CTRL_CALLBACKS stays defined for further expansions.
QUARVEL_CTRL_CALLBACKS(QUARVEL_DECLARE_CTRL_CALLBACK)
#undef QUARVEL_DECLARE_CTRL_CALLBACK

// Menu callbacks: (menu bar, menu item, callback data, panel).
void CBF_MenuBarFile(int menuBar, int menuItem, void* callbackData, int panel);
// Menu callbacks return void and take the menu bar and item before the callback data, unlike panel
// and control callbacks, so they form a third function type.
void CBF_MenuBarConfigure(int menuBar, int menuItem, void* callbackData, int panel);
void CBF_MenuBarPassword(int menuBar, int menuItem, void* callbackData, int panel);
void CBF_MenuBarRunDataRec(int menuBar, int menuItem, void* callbackData, int panel);
void CBF_MenuBarPrintData(int menuBar, int menuItem, void* callbackData, int panel);
void CBF_MenuBarViewData(int menuBar, int menuItem, void* callbackData, int panel);

// This must be called once before any panel is loaded, so that each callback name a resource file
// uses already resolves to its function.
void RegisterQuarvelCallbacks();
