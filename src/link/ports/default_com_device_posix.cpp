/*
 * Maps COM port n to the POSIX serial device counted from zero: COM1 is /dev/ttyS0.
 */
#include "link/ports/com_port_paths.h"

std::string DefaultComPortDevice(int port)
{
    return "/dev/ttyS" + std::to_string(port - 1);
}
