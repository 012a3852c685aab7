/*
 * Finds the recorder's Channels.cfg and loads it into a channel table, writing the outcome as an
 * event. LoadRecorderChannels asks RecorderChannelsPath for the path and then reads the file
 * there.
 */
#include "recorder/recorder_channels.h"

#include "acquisition/events/event_log.h"
#include "core/channels/channel_file.h"
#include "core/runtime/program_layout.h"

#include <QDir>
#include <QFileInfo>

std::string RecorderChannelsPath(const std::string& configPath)
{
    const QFileInfo config(QString::fromStdString(configPath));
    const QString beside = config.absoluteDir().filePath(QString::fromLatin1(kChannelsFile));
    // The configuration file's own folder wins. Only when it holds no Channels.cfg is the path
    // from ProgramFileReadPath used.
    if (QFileInfo::exists(beside))
        return beside.toStdString();
    return ProgramFileReadPath(kChannelsFile);
}

void LoadRecorderChannels(const std::string& configPath, EventLog& log, ChannelTable& table)
{
    const std::string path = RecorderChannelsPath(configPath);
    std::string error;
    switch (ReadChannelFile(path, table, error)) {
    case ChannelFileStatus::Read: log.log("Channel settings " + path); break;
    // A missing file writes no event, and the run goes on with the table as ReadChannelFile left
    // it.
    case ChannelFileStatus::Missing: break;
    case ChannelFileStatus::Damaged:
        log.log("Channel settings not used: " + error + " (" + path + ")");
        break;
    }
}
