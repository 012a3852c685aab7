// A reference to one field of a configuration record, for the tables that
// map the record to the configuration file and to the panel controls.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

using ConfigField = std::variant<int*, std::uint16_t*, std::string*>;

// Sets a number field; a 16-bit field takes the value modulo 65536. Text
// fields are left alone.
void SetConfigNumber(const ConfigField& field, int value);
// The value of a number field (0 for a text field).
int ConfigNumber(const ConfigField& field);
bool IsConfigText(const ConfigField& field);
