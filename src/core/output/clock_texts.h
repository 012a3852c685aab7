// Date and time texts of the local clock, as the output data file rows carry them.
#pragma once

#include <chrono>
#include <string>

struct ClockTexts {
    std::string date; // "MM-DD-YYYY"
    std::string time; // "HH:MM:SS", 24-hour clock
};

// Date and time read together from one reading of the local clock, so that a
// row written across midnight never pairs one day's date with the next day's time.
ClockTexts LocalClockTexts();
// The same for a given moment. The texts are the calling thread's own; they
// stay as they are until its next call.
const ClockTexts& LocalClockTexts(std::chrono::system_clock::time_point time);

std::string DateStr(); // "MM-DD-YYYY"
std::string TimeStr(); // "HH:MM:SS"
