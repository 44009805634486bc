/*
 * Checks that countedText writes a count followed by a noun form chosen by the count's last two
 * digits. 1 and 101 take one form; 2 and 102 a second; 3, 4 and 104 a third; 0, 5, 11, 12, 111 and
 * 1000 a fourth.
 */
#include "base/CountedText.h"

#include <gtest/gtest.h>

TEST(CountedText, TheNounTakesItsSlovenianFormByTheLastTwoDigits) {
    const struct {
        qint64 count;
        const char* text;
    } cases[] = {{0, "0 napak"},     {1, "1 napaka"},     {2, "2 napaki"},     {3, "3 napake"},
                 {4, "4 napake"},    {5, "5 napak"},      {11, "11 napak"},    {12, "12 napak"},
                 {101, "101 napaka"}, {102, "102 napaki"}, {104, "104 napake"}, {111, "111 napak"},
                 {1000, "1000 napak"}};
    for (const auto& c : cases)
        EXPECT_EQ(countedText(c.count, count_forms::errors), QString::fromUtf8(c.text)) << c.count;
    // Each count_forms set holds its own words, and the same digit rule picks among them.
    EXPECT_EQ(countedText(2, count_forms::warnings), QStringLiteral("2 opozorili"));
    EXPECT_EQ(countedText(103, count_forms::rows), QStringLiteral("103 vrstice"));
    EXPECT_EQ(countedText(23, count_forms::rows), QStringLiteral("23 vrstic"));
}
