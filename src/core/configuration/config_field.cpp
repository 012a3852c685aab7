/*
 * Reads and writes the number or text a ConfigField points at. std::visit dispatches on the
 * pointer type, so one layout table can handle int, 16-bit and text fields alike.
 */
#include "core/configuration/config_field.h"

#include <type_traits>

void SetConfigNumber(const ConfigField& field, int value)
{
    std::visit(
        [value](auto* target) {
            using Target = std::remove_pointer_t<decltype(target)>;
            // Only the low 16 bits reach a 16-bit field: -1 becomes 65535 and 70000 becomes 4464.
            if constexpr (std::is_same_v<Target, int>)
                *target = value;
            else if constexpr (std::is_same_v<Target, std::uint16_t>)
                *target = static_cast<std::uint16_t>(static_cast<unsigned>(value) & 0xFFFFU);
        },
        field);
}

int ConfigNumber(const ConfigField& field)
{
    return std::visit(
        [](auto* source) {
            using Source = std::remove_pointer_t<decltype(source)>;
            if constexpr (std::is_same_v<Source, std::string>)
                return 0;
            else
                return static_cast<int>(*source);
        },
        field);
}

bool IsConfigText(const ConfigField& field)
{
    return std::holds_alternative<std::string*>(field);
}
