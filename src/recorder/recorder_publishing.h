// The recorder's publisher: the publishing settings file of the program
// directory, with --publish and --station over it; its state changes are
// written as events.
#pragma once

#include "publish/publisher.h"
#include "recorder/recorder_options.h"
#include "recorder/recorder_paths.h"

// Publishing settings as the recorder uses them, from the file its paths
// give; the queue under their queue root unless the settings name a folder.
// False with the reason; warning (when given) gets a doubt about the file
// that does not stop it.
bool RecorderPublishSettings(const RecorderOptions& options, const RecorderPaths& paths,
                             PublishSettings& settings, std::string& error,
                             std::string* warning = nullptr);
// Starts the publisher when publishing is on. 0, or kExitPublishing with the
// reason written as an event.
class EventLog;
[[nodiscard]] int StartRecorderPublisher(const RecorderOptions& options, const RecorderPaths& paths,
                                         Publisher& publisher, EventLog& log);
// Once the run has its sensor names: two sensors that would publish to one
// topic refuse the run (kExitPublishing, the reason written as an event).
class AcquisitionSession;
[[nodiscard]] int CheckRecorderTopics(AcquisitionSession& session, const Publisher& publisher,
                                      EventLog& log);
