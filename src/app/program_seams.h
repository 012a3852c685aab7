// What the windowed program plugs into the layers below it: the value
// displays and the output file writer as sinks of the acquisition cycle, the
// main panel's timer control as its pacing clock, and the wait cursor as the
// busy indicator. A program without a display plugs in its own.
#pragma once

void InstallProgramSeams();
void RemoveProgramSeams();
