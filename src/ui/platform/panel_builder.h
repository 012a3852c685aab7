// Builds the widgets of one panel from its file as read (panel_document.h):
// every load builds a fresh widget tree.
#pragma once

#include "ui/platform/panel_document.h"

#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace uip {

struct BuiltPanel {
    std::unique_ptr<QWidget> root; // the file's root widget, holding the panel
    QWidget* panel = nullptr;      // null when the build failed
    QString error;
    // The widgets given the property "textBackground", in the file's order.
    std::vector<QWidget*> textBackgrounds;
};

// Builds the file's root widget with the one panel `panel` (a child of
// `document.root`) in it, as Qt Designer's form builder would: widgets made
// by class, properties set in the file's order, actions before child widgets,
// menus and actions added after them, combo box items last, buddies once all
// is built. Labels are made as PanelLabel. An unknown class, property or
// value fails the build.
BuiltPanel BuildPanel(const PanelDocument& document, const PanelWidgetNode& panel);

} // namespace uip
