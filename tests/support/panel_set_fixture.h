// A loaded panel set for widget tests: control names and callbacks
// registered, all 35 panels loaded from the real resource files into the
// panel registry, the menu bar fetched, InitPanelLayout and the idle menu
// state applied, the program directory set to the test's own directory.
// Nothing is displayed. TearDown discards every panel and empties the registry.
#pragma once

#include "shell/panel_registry.h"

#include <gtest/gtest.h>

class QWidget;

class PanelSetFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static const PanelRegistry& panels() { return Panels(); }
};

// Chooses a menu item of the main panel's menu bar as the operator does.
void ChooseMenuItem(int menuItem);

// A right double-click on the widget; unless the widget takes it, it passes on
// to the panel that holds the widget.
void RightDoubleClick(QWidget* widget);
