#include "core/text/texts.h"

#include <gtest/gtest.h>

// Tests that CutToCapacity trims text to a byte capacity without splitting a UTF-8 character, and
// which characters HasForbiddenFileNameCharacter rejects.
TEST(Texts, cutToCapacityKeepsWholeCharacters)
{
    struct Case {
        const char* text;
        std::size_t capacity;
        const char* expected;
    };
    const Case cases[] = {
        {"dat1", 3, "dat"},
        {"dat", 3, "dat"},
        {"", 0, ""},
        {"ab\xC3\xA9", 3, "ab"}, // é would be split: dropped whole
        {"ab\xC3\xA9", 4, "ab\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"}, // two euro signs
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutToCapacity(c.text, c.capacity), c.expected) << c.text << " / " << c.capacity;
}

TEST(Texts, forbiddenFileNameCharacters)
{
    // The dot is refused too, as "Pump.1" shows.
    for (const char* bad : {"a/b", "a\\b", "C:", "Pump.1", "*", "?", "\"", "<", ">", "|"})
        EXPECT_TRUE(HasForbiddenFileNameCharacter(bad)) << bad;
    for (const char* good : {"", "Pump 1", "Line A", "x_y-z", "A7"})
        EXPECT_FALSE(HasForbiddenFileNameCharacter(good)) << good;
}
