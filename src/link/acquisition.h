// The acquisition cycle of a recording run: timed polling passes (record
// modes 0 and 1) or a continuous stream (record mode 2).
#pragma once

void RunPollingCycle();
void RunStreamCycle();
int CBF_TimerSlowDown(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);
