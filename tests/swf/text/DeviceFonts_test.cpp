// The system faces standing in for device fonts must have the metrics of the fonts a movie
// names: Arial, Times New Roman and Courier New as published (2048 units per em, Windows ascent
// and descent, advances).
#include "swf/text/DeviceFonts.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceFonts, GenericAndNamedFontsHaveTheMetricsOfTheFontsTheyStandFor) {
    const struct {
        const char* name;
        bool bold;
        double ascent, descent;
        char32_t c;
        double advance;
    } cases[] = {
        {"_sans", false, 1854, 434, 'A', 1366},
        {"Arial", false, 1854, 434, ' ', 569},
        {"_serif", false, 1825, 443, ' ', 512},
        {"Times New Roman", false, 1825, 443, 'A', 1479},
        {"_typewriter", false, 1705, 615, 'M', 1229},
        {"Courier New", true, 1705, 615, 'i', 1229},
        {"_\u30B4\u30B7\u30C3\u30AF", false, 1854, 434, 'A',
         1366},  // the generic names in Japanese
        {"_\u660E\u671D", false, 1825, 443, 'A', 1479},
        {"_\u7B49\u5E45", false, 1705, 615, 'M', 1229},
    };
    for (const auto& c : cases) {
        const auto face = swf::FindDeviceFont(c.name, c.bold, false);
        ASSERT_NE(face, nullptr) << c.name;
        EXPECT_EQ(face->EmSquare(), 2048) << c.name;
        EXPECT_EQ(face->Ascent(), c.ascent) << c.name;
        EXPECT_EQ(face->Descent(), c.descent) << c.name;
        const auto glyph = face->Find(c.c);
        ASSERT_NE(glyph.outline, nullptr) << c.name;
        EXPECT_EQ(glyph.advance, c.advance) << c.name;
    }
}

TEST(DeviceFonts, StylesAndUnknownNamesStillFindAFace) {
    const auto regular = swf::FindDeviceFont("Arial", false, false);
    const auto bold = swf::FindDeviceFont("Arial", true, false);
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(regular, bold);
    EXPECT_EQ(regular, swf::FindDeviceFont("Arial", false, false));  // shared
    // Arial Bold's 'b' advances 1251 units, the regular's 1139.
    EXPECT_EQ(bold->Find('b').advance, 1251);
    EXPECT_EQ(regular->Find('b').advance, 1139);
    const auto unknown = swf::FindDeviceFont("No Such Font Anywhere", false, false);
    ASSERT_NE(unknown, nullptr);
    EXPECT_NE(unknown->Find('A').outline, nullptr);
    EXPECT_EQ(unknown->Find(0xE000).outline, nullptr);  // a private-use code: no glyph
}

}  // namespace
