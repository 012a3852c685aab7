// Forcing a file's written bytes onto the storage device, so that a file
// renamed over another afterwards is complete even after a power loss.
#pragma once

#include <system_error>

class QFileDevice;

// An empty error code when the open file's data reached the device.
std::error_code SyncFileToDisk(QFileDevice& file);
