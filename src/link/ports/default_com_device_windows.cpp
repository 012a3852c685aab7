/*
 * Maps COM port n to the Windows device of the same number: 3 gives COM3.
 */
#include "link/ports/com_port_paths.h"

std::string DefaultComPortDevice(int port)
{
    return "COM" + std::to_string(port);
}
