#pragma once

// The interface is Chinese first, and so are most of the user's records. Where the desktop's
// face has no Chinese (a desktop set to another language), Qt takes each Chinese character from
// the first face of fontconfig's general fallback list that has it: often a Japanese one, whose
// forms of many characters differ, looked up again for every text laid out. The set-up installs
// Noto CJK, and its Simplified Chinese face follows the desktop's: a face the desktop chose keeps
// the Latin, and where it names only the generic family the Chinese face draws everything, as on
// a Chinese desktop.
namespace InterfaceFont {

inline constexpr char ChineseFamily[] = "Noto Sans CJK SC";

// Before the first window is made: fonts made after it start from the application's.
void preferChineseFace();

} // namespace InterfaceFont
