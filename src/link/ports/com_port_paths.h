// The device that a COM port number stands for.
#pragma once

#include <string>

// The device path of COM port n: the string value of key "COM<n>" in section
// "COM PORTS" of ComPorts.cfg in the program directory when it names one, else
// the platform's own device of COM port n (DefaultComPortDevice).
std::string ComPortDevicePath(int port);

// The platform's device of COM port n: /dev/ttyS<n-1> on Linux, COM<n> on
// Windows. Each platform has its own source file.
std::string DefaultComPortDevice(int port);
