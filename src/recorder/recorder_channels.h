// The recorder's channel settings: Channels.cfg beside its configuration file
// when that folder holds one, else the program directory's. A damaged file is
// written as one event and the run goes on without channel settings.
#pragma once

#include "core/channels/channel_settings.h"

#include <string>

class EventLog;

// Where the recorder reads Channels.cfg for the configuration file at configPath.
std::string RecorderChannelsPath(const std::string& configPath);
// Reads it into the table (left empty when missing or damaged).
void LoadRecorderChannels(const std::string& configPath, EventLog& log, ChannelTable& table);
