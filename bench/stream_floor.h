// The floor of the stream benchmark: the simplest loop that does the same
// I/O as the program's stream cycle.
#pragma once

// Starts eight TCP sensors of the simulator streaming counter frames at `rate`
// frames/s each; one thread reads them all over loopback (poll), checks each
// frame's header and payload checksums, formats the row the program writes
// and appends it with one write to the slot's file (opened for appending).
// Returns rows per second over `seconds`, counted from the first row; 0 when
// the simulator or a link did not start.
double StreamFloorRowsPerSecond(const char* rate, double seconds);
