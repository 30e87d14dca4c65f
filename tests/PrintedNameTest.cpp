#include <gtest/gtest.h>

#include "support/PrintedName.h"

namespace {

// A parameter as the log prints it becomes a case name gtest takes (letters, digits and '_'), one a reader
// can tell from its neighbours.
TEST(PrintedNames, KeepLettersAndDigitsSpellOutMinusAndJoinTheRestWithOneUnderscore) {
    struct Case {
        const char* printed;
        const char* name;
    };
    const Case cases[] = {
        {"0.5625", "0_5625"},
        {"-5", "Minus5"},
        {"level -1", "level_Minus1"},
        {"(720, 1280)", "720_1280"},
        {"slot 1 of 3 by 5, steps -0.2 0.2", "slot_1_of_3_by_5_steps_Minus0_2_0_2"},
        {"one slow frame in ninety-nine", "one_slow_frame_in_ninety_nine"},
        {"a - b", "a_b"},
        {"\"OnEnable\"", "OnEnable"},
        {"", "Empty"},
        {"...", "Empty"},
    };
    for (const Case& c : cases) EXPECT_EQ(PrintedName::Identifier(c.printed), c.name) << c.printed;
}

}  // namespace
