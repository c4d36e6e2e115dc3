#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class QClipboard;

// The keyboard a text field asks for; a hint the form fields keep.
enum class KeyboardKind { standard, numberPad, decimalPad, phonePad };

// Every caller downscales with these.
inline constexpr double kImageMaxSide = 1280;
inline constexpr double kImageQuality = 0.82;

// The image scaled so that its longer side is at most `maxSide` (never enlarged), flattened
// onto white and encoded as JPEG at `quality` (0…1). None when no image results.
std::optional<QByteArray> downscaledJPEG(const QImage &image, double maxSide, double quality);
// The same for encoded image data; decoding is bounded, so a hostile file cannot exhaust memory.
std::optional<QByteArray> downscaledJPEG(const QByteArray &encoded, double maxSide, double quality);

// Copies a secret so clipboard managers do not record it, and clears the clipboard after
// `seconds` unless something else was copied meanwhile.
void copyConcealed(const QString &text, double seconds);
// Replaces the clipboard (never the primary selection) with the text and the mark clipboard
// managers honour; the building block of `copyConcealed`.
void writeConcealed(QClipboard *clipboard, const QString &text);
// Raised on every change of the clipboard, this program's and others'.
quint64 clipboardChangeCount();
// Empties the clipboard after `seconds` if its change count is still `changeCount`.
void clearClipboardLater(quint64 changeCount, double seconds);

// The application's identifier ("org.ondrava.Ondrava"), empty when none is set.
QString applicationIdentifier();

// Debug builds keep their keychain items apart: the base name plus ".debug" when the
// application identifier ends in ".debug".
QString keychainServiceName(const QString &base);

// Opens the user's calendar application; false when none is installed.
bool openCalendarApp();

// Open a page of the desktop's settings. False when this desktop has no such page;
// the caller then explains the step in its own window.
bool openPrivacyPane(const QString &anchor);
bool openCalendarPrivacy();
bool openLanguageSettings();
bool openNotificationSettings();

// The desktop wording of a few texts that differ between devices, fixed at first use in the
// language the application runs in (a per-task language override does not apply).
namespace PlatformText {
QString device();
QString addIDPhotos();
QString pickOnePhoto();
QString choosePhoto();
QString imagesUnsupported();
QString consentRevocable();
} // namespace PlatformText
