// The device that a COM port number stands for.
#pragma once

#include <string>

// The device path of COM port n: the string value of key "COM<n>" in section
// "COM PORTS" of ComPorts.cfg in the program directory when it names one, else
// /dev/ttyS<n-1>.
std::string ComPortDevicePath(int port);
