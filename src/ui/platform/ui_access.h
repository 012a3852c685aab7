// The widgets behind panel, control and menu handles, for code that has to
// reach Qt directly (tests that click and type, the panel image of a report).
#pragma once

class QWidget;
class QAction;
class QObject;
class QVariant;

QWidget* PanelWidget(int panel);
QWidget* ControlWidget(int panel, int control);
QAction* MenuItemAction(int menuBar, int menuItem);

// Discards every panel and forgets every handle, so that the next load starts
// from an empty registry (between test cases). Callback and name registrations stay.
void DiscardAllPanels();

#include <string>

// Why the last LoadPanel failed (file, panel, missing control or callback name);
// empty after a successful load.
const std::string& LastPanelLoadError();

// A property that the panel file gave the object (a dynamic property such as
// "callback" or "captionFor"); invalid where it has none. Unlike
// QObject::property, it does not first search the class's own properties.
QVariant PanelFileProperty(const QObject* object, const char* name);
