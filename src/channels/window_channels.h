// The window's channel settings and alarms: Channels.cfg read at start-up
// (a damaged file is told once, in the event log, and the program runs on
// without channel settings), the alarm sink on the window's session with its
// raises and clears in the event log and in the alarm list, the value
// displays' notes (name, unit, engineering value, alarm state) and the alarm
// count in the status line.
#pragma once

#include "acquisition/alarms/alarm_list.h"
#include "acquisition/alarms/alarm_sink.h"
#include "core/channels/channel_settings.h"

#include <functional>
#include <string>

// The settings in force, and why the file was not used ("" when it was, or
// when there is none).
const ChannelTable& WindowChannels();
const std::string& WindowChannelsFault();
AlarmSink& WindowAlarms();
AlarmList& WindowAlarmList();

// Reads Channels.cfg and puts its settings in force.
void LoadWindowChannels();
// Puts the table in force and saves it whole; false with the reason when it
// could not be written (the settings are in force all the same).
bool ApplyWindowChannels(const ChannelTable& table, std::string& error);
// Told after the settings in force changed (the publisher's metadata).
void SetWindowChannelsChanged(std::function<void()> changed);
// Told of every alarm raise and clear after the event log and the list.
void SetWindowAlarmListener(std::function<void(const AlarmEvent&)> listener);

// Attaches the alarm sink to the window's session, gives the value displays
// their notes and adds the alarm count to the status line.
void InstallWindowChannels();
void RemoveWindowChannels();
// The status line's count again (after an acknowledgement).
void RefreshWindowAlarmCount();
// Back to no settings and no alarms, without touching the file.
void ResetWindowChannels();

// The sensor name the window's slot has now: the run's name, else the name
// on its sensor display panel.
std::string WindowSensorName(int slot);
// "Pressure: 9.52 bar (raw 952); HIGH alarm: above High 9.00 bar" for a
// display's note; false when the sensor has no settings for the channel.
bool ChannelNoteText(const ChannelTable& table, const AlarmSink& alarms, const std::string& sensor,
                     int slot, int channel, std::int16_t raw, std::string& text, bool& alarm);
// "HIGH", "LOW", "STALE" or "ok": the state as a word.
std::string ChannelStateWord(const AlarmSink& alarms, int slot, int channel);
// The status line's text: "Alarms: 2 active, 1 to acknowledge", "" when none.
std::string AlarmCountText(std::size_t active, std::size_t unacknowledged);
