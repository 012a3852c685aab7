// The window program's publisher: started from the publishing settings file
// at start-up and after the Publishing panel saves, attached as a sink, and
// stopped (a short delivery of what waits, the rest kept on disk) at the end.
#pragma once

#include "publish/publisher.h"

#include <QString>

class QWidget;

Publisher& ProgramPublisher();
// (Re)starts it from the settings; false with the reason (also kept for the status).
bool StartProgramPublisher(const PublishSettings& settings, std::string& error);
// Reads the settings file and starts it; a problem is kept for the status.
void StartProgramPublisherFromFile();
void StopProgramPublisher();
// Why a run of the window's session cannot start while publishing: two of
// its active sensors would publish to one topic; "" when none would (or
// publishing is off). Checked at every start, as the recorder checks.
std::string ProgramPublisherTopicClash();
// What the status shows: the publisher's state, or why it could not start.
QString ProgramPublisherStatusText();
// A small label that follows the publisher's state (connected, queued count,
// last error), for the main window's status line.
QWidget* MakePublishingStatusWidget(QWidget* parent);
