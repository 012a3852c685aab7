/*
 * Builds the default record and the slot captions, and reads a port number text into an int that
 * saturates instead of overflowing.
 */
#include "core/configuration/config_record.h"

#include <cctype>
#include <limits>

ConfigRecord DefaultConfigRecord()
{
    // Sensor names are the only defaults set here; every other field takes its member initialiser.
    ConfigRecord record;
    for (int slot = 1; slot <= kSensorSlots; ++slot)
        record.sensors[static_cast<std::size_t>(slot - 1)].name = SlotCaption(slot);
    return record;
}

std::string SlotCaption(int slot)
{
    return "Sensor " + std::to_string(slot);
}

int PortNumberFromText(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    const long long limit = std::numeric_limits<int>::max();
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at one past the int maximum keeps long digit strings from overflowing:
        // "99999999999" gives 2147483647 and "-99999999999" gives -2147483648.
        if (value > limit + 1)
            value = limit + 1;
    }
    // value is at most 2^31 here, so its negation always fits.
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(value > limit ? limit : value);
}
