// Program entry: loads the panel set, runs the start-up steps in their fixed
// order, runs the event loop and tears everything down. Returns the exit code:
// 0 after a normal end, -1 when a resource file or a panel cannot be loaded.
#pragma once

int QuarvelMain(int argc, char* argv[]);
