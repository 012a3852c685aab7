// The run record: what a recording run takes at its start and keeps until the
// next run (each acquisition session holds one) (run sensor names, output file paths, product
// parameter copies, save flags). Slot-indexed by sensor slot 1 to 8 (index 0 unused);
// parameter-indexed by parameter 1 to 10 (index 0 unused).
#pragma once

#include <array>
#include <string>

struct RunRecord {
    std::array<std::string, 9> sensorName;     // up to 99 bytes
    std::array<std::string, 9> outputFilePath; // up to 259 bytes
    std::array<int, 11> parameterEnable{};
    std::array<std::string, 11> parameterText;  // 6 to 10: question and header label
    std::array<std::string, 11> parameterValue; // up to 99 bytes
    int saveData = 0;
    std::array<int, 17> dataSave{}; // 1 to 16
};
