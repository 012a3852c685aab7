// Fixed texts that name this program and its version.
#pragma once

namespace program_info {
inline constexpr const char* kVersionText = "Quarvel V5.0"; // title, file headers, reports
}
