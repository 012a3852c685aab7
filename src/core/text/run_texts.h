// The texts of a recording run's start: the refusals and failures that the
// window shows in its messages and that a program without a display writes to
// its event log. Both programs take them from here, so they say the same.
#pragma once

#include <string>

inline constexpr const char* kForbiddenSignsText = "Don't use the signs / \\ : . * ? \" < > |";
inline constexpr const char* kRecordingAbortedText = "Recording aborted.";
inline constexpr const char* kNoFileNameText =
    "No file name or an existing file name was selected. \nRecording will not be done.";
inline constexpr const char* kCannotCreateText = "Can not create Output File.";

// kForbiddenSignsText, " for Parameter " and N.
std::string ForbiddenParameterText(int parameter);
// "Can not establish connection to Sensor:\n", the name, "\nPlease check
// connection or disable sensor."
std::string ConnectionFailureText(const std::string& sensorName);
// The refusal of a run whose output file path is longer than 259 bytes.
std::string OutputPathTooLongText(const std::string& path);
// The refusal of a run in which two sensors would write into one file.
std::string SharedOutputPathText(int firstSlot, const std::string& firstName, int secondSlot,
                                 const std::string& secondName, const std::string& path);
