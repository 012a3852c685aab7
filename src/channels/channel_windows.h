// The channel windows beside the main panel: Configure > Channels... (the
// channel settings editor), View > Channel values (engineering values in
// large digits) and View > Alarms (active alarms and cleared ones waiting
// for an acknowledgement). All non-modal but the editor, which is modal like
// the other Configure panels.
#pragma once

class QDialog;
class QWidget;

// Adds Configure > Channels... and View > Channel values and View > Alarms.
void InstallChannelMenuItems();
// Opens (or raises) each window; returned for tests.
QDialog* ShowChannelsPanel();
QDialog* ShowChannelValuesWindow();
QDialog* ShowAlarmsWindow();
// Closes and deletes them (the program ends, or a test's next case).
void DiscardChannelWindows();

// Made by their own files.
QDialog* MakeChannelsPanel(QWidget* parent);
QDialog* MakeChannelValuesWindow(QWidget* parent);
QDialog* MakeAlarmsWindow(QWidget* parent);
