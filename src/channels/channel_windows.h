// The channel windows beside the main panel: Configure > Channels... (the
// channel settings editor), View > Channel values (engineering values in
// large digits) and View > Alarms (active alarms and cleared ones waiting
// for an acknowledgement). All non-modal but the editor, which is modal like
// the other Configure panels.
#pragma once

#include <QString>

#include <functional>

class QDialog;
class QDialogButtonBox;
class QVBoxLayout;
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

// What the two live windows share: a non-modal window over `parent` named
// for screen readers as titled, deleted when closed, with a column layout.
QDialog* MakeLiveWindow(QWidget* parent, const char* objectName, const QString& title, int width,
                        int height, QVBoxLayout*& layout);
// A Close button row at the foot of `layout`, closing `window`.
QDialogButtonBox* AddCloseButton(QDialog* window, QVBoxLayout* layout);
// Calls `refresh` now and four times a second while `window` is open.
void RefreshWhileOpen(QDialog* window, std::function<void()> refresh);
