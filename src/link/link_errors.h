// The texts the operator sees for a failed serial open or TCP connect, by the
// negative status the platform returned.
#pragma once

#include <string>

std::string SerialErrorText(int status);
std::string TcpErrorText(int status);
