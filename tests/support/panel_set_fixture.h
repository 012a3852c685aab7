// A loaded panel set for widget tests: control names and callbacks
// registered, all 35 panels loaded from the real resource files into the
// panel registry, the menu bar fetched, InitPanelLayout and the idle menu
// state applied, the program directory set to the test's own directory, the
// program's sinks and seams installed, the program state reset
// (ResetProgramState). Nothing is displayed. TearDown discards every panel,
// empties the registry and resets the program state again.
#pragma once

#include "ui/panel_registry.h"

#include <gtest/gtest.h>

#include <vector>

class QWidget;

class PanelSetFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static const PanelRegistry& panels() { return Panels(); }
    // The main panel, the configuration and password panels, and each
    // slot's display, summary and slot panel.
    static std::vector<int> AllPanels();
};

// Chooses a menu item of the main panel's menu bar as the operator does.
void ChooseMenuItem(int menuItem);

// A right double-click on the widget; unless the widget takes it, it passes on
// to the panel that holds the widget.
void RightDoubleClick(QWidget* widget);
