// What panels and displays expose to assistive technology (screen readers):
// a display gives its role as its name and the text it shows as its text and
// value (numeric displays also as a number); a panel is a window, a dialog or a
// pane as it is used.
#pragma once

#include <QAccessible>

class QObject;

namespace uip {

// Once, before the first panel is loaded.
void InstallAccessibility();
// The role a panel's widget takes (QAccessible::Window, Dialog, Pane).
void SetPanelRole(QObject* panelWidget, QAccessible::Role role);
// Any interface made for the object before its role was set is made again.
void RenewAccessible(QObject* object);

} // namespace uip
