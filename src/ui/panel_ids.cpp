/*
 * Builds a static table pairing each control identifier with its spelled name, then hands it to
 * the platform layer.
 */
#include "ui/panel_ids.h"

#include "ui/platform/ui_platform.h"

void RegisterQuarvelControlNames()
{
    static const ControlName names[] = {
#define QUARVEL_NAME_ENTRY(name) {name, #name},
        QUARVEL_CONTROL_IDS(QUARVEL_NAME_ENTRY)
#undef QUARVEL_NAME_ENTRY
    };
    RegisterControlNames(names, static_cast<int>(sizeof names / sizeof names[0]));
}
