// Output data files: the header and one tab-separated row per accepted sample.
#pragma once

#include <string>

class QFile;

// Writes the header for the run sensor name at the file's current position.
void WriteOutputHeader(QFile& file, const std::string& runSensorName);
// Appends one row of the current values to the file at the path.
void AppendOutputRow(const std::string& outputFilePath);
