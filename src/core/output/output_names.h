// Composing the output file paths of a run: a file name base common to the
// run, an underscore, the slot's sensor name, a full stop and the extension.
#pragma once

#include <array>
#include <string>
#include <vector>

// The base from a path chosen in the file dialog: cut at the first full stop
// of its file-name part (the full stop and all after it dropped); full stops
// in directory names stay.
std::string ManualFileNameBase(const std::string& chosenPath);

// The base from the output directory: the directory, the native separator
// unless it already ends with one, then for each parameter 1 to 10 whose
// parameter-in-file flag is 1 and whose value is not empty, the value and an
// underscore. Both arrays are indexed by parameter number (index 0 unused).
std::string AutomaticFileNameBase(const std::string& directory,
                                  const std::array<int, 11>& parameterInFile,
                                  const std::array<std::string, 11>& parameterValues);

// base, an underscore unless the base ends with one, the sensor name, a full
// stop and the extension.
std::string OutputFilePath(const std::string& base, const std::string& sensorName,
                           const std::string& extension);

// The replace question: every existing path on its own line (CR LF), an empty
// line, then the question.
std::string ReplaceQuestionText(const std::vector<std::string>& existingPaths);
