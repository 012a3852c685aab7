/*
 * Returns the single registry, created on first call and shared by all callers.
 */
#include "ui/panel_registry.h"

PanelRegistry& Panels()
{
    static PanelRegistry registry;
    return registry;
}
