// The recorder's publisher: the publishing settings file of the program
// directory, with --publish and --station over it; its state changes are
// written as events.
#pragma once

#include "publish/publisher.h"
#include "recorder/recorder_options.h"

// Publishing settings as the recorder uses them. False with the reason.
bool RecorderPublishSettings(const RecorderOptions& options, PublishSettings& settings,
                             std::string& error);
// Starts the publisher when publishing is on. 0, or kExitPublishing with the
// reason written as an event.
class EventLog;
[[nodiscard]] int StartRecorderPublisher(const RecorderOptions& options, Publisher& publisher,
                                         EventLog& log);
// Once the run has its sensor names: two sensors that would publish to one
// topic refuse the run (kExitPublishing, the reason written as an event).
class AcquisitionSession;
[[nodiscard]] int CheckRecorderTopics(AcquisitionSession& session, const Publisher& publisher,
                                      EventLog& log);
