// Channels.cfg: the channel settings in the INI form of the program's other
// settings files, one section per sensor name:
//
//   [CHANNELS Pump]
//   DATA1 Name = "Pressure"
//   DATA1 Unit = "bar"
//   DATA1 Gain = 0.01          ; engineering value = raw x Gain + Offset
//   DATA1 Offset = 0
//   DATA1 Decimals = 2
//   DATA1 Low = 1.5            ; alarm below, in engineering units
//   DATA1 High = 9.0           ; alarm above
//   DATA1 Deadband = 0.1       ; the value must come back this far inside to clear
//   StaleAfter = 5             ; seconds without a reading of this sensor: stale
//
// Every key is optional. Numbers are written bare (a quoted number is read
// too) and may carry a comment after ";". Reading is strict: a section of
// another kind, an unknown key, a number that does not parse or settings that
// contradict each other (Low not below High) make the whole file unusable,
// with one message naming the section and the field.
#pragma once

#include "core/channels/channel_settings.h"

#include <cstddef>
#include <string>

inline constexpr const char* kChannelsFile = "Channels.cfg";
inline constexpr const char* kChannelsSectionPrefix = "CHANNELS ";
// A larger file is not read.
inline constexpr std::size_t kChannelsFileLimit = 256 * 1024;

enum class ChannelFileStatus {
    Read,    // the file was read; the table holds its settings
    Missing, // no file: no channel settings (not a fault)
    Damaged, // the file cannot be used; the error says why, the table is empty
};

// Reads the file at the path into the table (emptied first; left empty
// unless Read). error names the file, the section and the field of the first
// fault: "Channels.cfg: [CHANNELS Pump] DATA1 Gain: "abc" is not a number".
ChannelFileStatus ReadChannelFile(const std::string& path, ChannelTable& table, std::string& error);

// Writes the whole table to the path at once (the INI store's temporary file
// and rename: the file is either the old one or the new one whole): sensors in
// table order, for each channel only what is set. False with the reason when
// it could not be written, or when the table holds a fault (nothing is
// written then).
bool WriteChannelFile(const std::string& path, const ChannelTable& table, std::string& error);
