#pragma once

#include <QColor>

#include <optional>

// A colour with a light and a dark variant, resolved from the appearance it is drawn in.
struct AdaptiveColor
{
    QColor light;
    QColor dark;

    // `darkAppearance` none (the appearance could not be told) draws the light variant.
    QColor resolved(std::optional<bool> darkAppearance) const
    {
        return darkAppearance.value_or(false) ? dark : light;
    }
};

inline AdaptiveColor adaptiveColor(QRgb light, QRgb dark)
{
    return {QColor::fromRgb(light | 0xFF000000u), QColor::fromRgb(dark | 0xFF000000u)};
}

// The application's theme colours.
namespace Palette {
inline const AdaptiveColor background = adaptiveColor(0xFAFAF7, 0x111211);
inline const AdaptiveColor surface = adaptiveColor(0xFFFFFF, 0x181918);
inline const AdaptiveColor raised = adaptiveColor(0xFFFFFF, 0x373836);
inline const AdaptiveColor fill = adaptiveColor(0xF2F2EE, 0x1F201F);
inline const AdaptiveColor line = adaptiveColor(0xE7E6E1, 0x2A2B29);
inline const AdaptiveColor ink = adaptiveColor(0x17181A, 0xEDEDEA);
inline const AdaptiveColor inkSecondary = adaptiveColor(0x6B6C68, 0x9C9D98);
inline const AdaptiveColor inkTertiary = adaptiveColor(0xA3A39E, 0x6B6C68);
inline const AdaptiveColor accent = adaptiveColor(0x2E5E4E, 0x7FB8A4);
inline const AdaptiveColor accentSoft = adaptiveColor(0xE6EEEA, 0x1E2A26);
inline const AdaptiveColor onAccent = adaptiveColor(0xFFFFFF, 0x0E1A16);
inline const AdaptiveColor warning = adaptiveColor(0xB7791F, 0xD9A441);
inline const AdaptiveColor danger = adaptiveColor(0xB4483C, 0xD97A6C);
} // namespace Palette

// The icon tints of the interface kit.
namespace TintColors {
inline const AdaptiveColor teal = adaptiveColor(0x14897A, 0x4FD1BD);
inline const AdaptiveColor blue = adaptiveColor(0x2F6FD6, 0x7EA8F2);
inline const AdaptiveColor orange = adaptiveColor(0xD9730D, 0xF2A05A);
inline const AdaptiveColor rose = adaptiveColor(0xD03A6E, 0xF07FA3);
inline const AdaptiveColor brown = adaptiveColor(0x8D5A3B, 0xCC9D7A);
inline const AdaptiveColor purple = adaptiveColor(0x7B4FCC, 0xB08EF2);
inline const AdaptiveColor gray = adaptiveColor(0x7A7C78, 0xA8AAA5);
inline const AdaptiveColor green = Palette::accent;
} // namespace TintColors
