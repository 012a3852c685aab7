/*
 * Registers the panel, control and menu callbacks, each under its function's name as text. The
 * panel and menu entries come from fixed name and function tables. The control callbacks come from
 * the QUARVEL_CTRL_CALLBACKS list, expanded with a one-line registering macro.
 */
#include "ui/callback_table.h"

#include "ui/platform/ui_platform.h"

void RegisterQuarvelCallbacks()
{
    static const struct {
        const char* name;
        PanelCallbackPtr fn;
    } panels[] = {
        {"CBF_MAINP", CBF_MAINP},         {"CBF_PAGEP", CBF_PAGEP},
        {"CBF_PAGEPC4", CBF_PAGEPC4},     {"CBF_PAGEPC8", CBF_PAGEPC8},
        {"CBF_SENSCONFP", CBF_SENSCONFP}, {"CBF_PRODPARAP", CBF_PRODPARAP},
        {"CBF_OUTPUTP", CBF_OUTPUTP},     {"CBF_RECCONFP", CBF_RECCONFP},
        {"CBF_COMCONFP", CBF_COMCONFP},   {"CBF_PASSWORDP", CBF_PASSWORDP},
        {"CBF_CHANGEPWP", CBF_CHANGEPWP},
    };
    for (const auto& entry : panels)
        RegisterPanelCallback(entry.name, entry.fn);

// #name turns each listed identifier into a string, so the registered name always matches the
// function's spelling. The macro is undefined right after its use.
#define QUARVEL_REGISTER_CTRL_CALLBACK(name) RegisterCtrlCallback(#name, name);
    QUARVEL_CTRL_CALLBACKS(QUARVEL_REGISTER_CTRL_CALLBACK)
#undef QUARVEL_REGISTER_CTRL_CALLBACK

    static const struct {
        const char* name;
        MenuCallbackPtr fn;
    } menus[] = {
        {"CBF_MenuBarFile", CBF_MenuBarFile},
        {"CBF_MenuBarConfigure", CBF_MenuBarConfigure},
        {"CBF_MenuBarPassword", CBF_MenuBarPassword},
        {"CBF_MenuBarRunDataRec", CBF_MenuBarRunDataRec},
        {"CBF_MenuBarPrintData", CBF_MenuBarPrintData},
        {"CBF_MenuBarViewData", CBF_MenuBarViewData},
    };
    for (const auto& entry : menus)
        RegisterMenuCallback(entry.name, entry.fn);
}
