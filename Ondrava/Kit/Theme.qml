pragma Singleton
import QtQuick
import Ondrava.Kit

// The colours and fonts of every screen. `dark` follows the appearance the application
// sets (the desktop's colour scheme unless the user chose one).
QtObject {
    id: theme

    property bool dark: false
    // The accessibility setting to reduce motion: backdrops freeze, items only fade in.
    property bool reduceMotion: false

    function pick(light, darkValue) { return dark ? darkValue : light }

    readonly property color surface: pick("#FFFFFF", "#181918")
    readonly property color fill: pick("#F2F2EE", "#1F201F")
    readonly property color line: pick("#E7E6E1", "#2A2B29")
    readonly property color ink: pick("#17181A", "#EDEDEA")
    readonly property color inkSecondary: pick("#6B6C68", "#9C9D98")
    readonly property color inkTertiary: pick("#A3A39E", "#6B6C68")
    readonly property color accent: pick("#2E5E4E", "#7FB8A4")
    // Bound when made: Qt 6.4 reads "onAccent: …" here as a handler of `accent`'s changes
    // and drops the value, which left the text of every primary button black.
    property color onAccent
    Component.onCompleted: onAccent = Qt.binding(() => pick("#FFFFFF", "#0E1A16"))
    readonly property color danger: pick("#B4483C", "#D97A6C")
    readonly property color raised: pick("#FFFFFF", "#373836")
    // Names other screens use for the same tones.
    readonly property color inkFaint: inkTertiary
    readonly property color muted: inkSecondary
    readonly property color faint: inkTertiary
    readonly property color surfaceSunken: fill
    readonly property color hairline: line
    readonly property color card: surface
    readonly property color accentSoft: pick("#E6EEEA", "#1E2A26")
    readonly property color canvas: pick("#FAFAF7", "#111211")
    readonly property color warning: pick("#B7791F", "#D9A441")
    // The six colours a person's avatar may take, in the order its stored index counts.
    readonly property var avatarColors: ["#2E5E4E", "#3F4A5A", "#7A5C3E", "#5B4B6E", "#8A4B45", "#1F1F1F"]

    readonly property font display: Qt.font({ pixelSize: 32, weight: Font.Light })
    readonly property font largeTitle: Qt.font({ pixelSize: 28, weight: Font.DemiBold })
    readonly property font title: Qt.font({ pixelSize: 20, weight: Font.DemiBold })
    readonly property font headline: Qt.font({ pixelSize: 17, weight: Font.Medium })
    readonly property font body: Qt.font({ pixelSize: 15 })
    readonly property font bodyMedium: Qt.font({ pixelSize: 15, weight: Font.Medium })
    readonly property font caption: Qt.font({ pixelSize: 13 })
    readonly property font small: Qt.font({ pixelSize: 11, weight: Font.Medium })
    readonly property font overline: small
    readonly property font figure: Qt.font({ pixelSize: 20, weight: Font.DemiBold })
    readonly property string monospaceFamily: "monospace"
    // Room a scrolling screen leaves below its content: the window's toast, 28 above the foot
    // of the column and about 42 tall, leaves the last control free once it is scrolled to.
    readonly property real toastClearance: 80

    // Icon tints (IconTint): light and dark values; green is the accent.
    function tintColor(tint) {
        return tint === "green" ? accent : IconSystem.tintColor(tint || "gray", dark)
    }

    // Glass panels: a translucent surface over the backdrop with a faint rim.
    readonly property color glassFill: pick(Qt.rgba(1, 1, 1, 0.62), Qt.rgba(0.16, 0.17, 0.16, 0.62))
    readonly property color glassRim: pick(Qt.rgba(1, 1, 1, 0.85), Qt.rgba(1, 1, 1, 0.08))
    readonly property color glassShadow: Qt.rgba(0, 0, 0, dark ? 0.30 : 0.06)

    // Hover fills and the ease-out of all pointer feedback.
    readonly property int hoverDuration: 120
}
