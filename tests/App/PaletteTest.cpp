/*
 * Checks that a colour pair yields its dark half only for a definite dark appearance, and its
 * light half for light or unknown.
 */
#include "Palette.h"

#include <gtest/gtest.h>

TEST(Palette, AdaptiveColorsResolveLightWithoutAMatch)
{
    EXPECT_EQ(Palette::accent.resolved(true), QColor(0x7F, 0xB8, 0xA4));
    EXPECT_EQ(Palette::accent.resolved(false), QColor(0x2E, 0x5E, 0x4E));
    EXPECT_EQ(Palette::background.resolved(std::nullopt), QColor(0xFA, 0xFA, 0xF7));
    EXPECT_EQ(TintColors::green.resolved(true), Palette::accent.dark);
    EXPECT_EQ(Palette::ink.light.alpha(), 255);
}
