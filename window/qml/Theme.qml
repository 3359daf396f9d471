pragma Singleton
import QtQuick

// Colours and text sizes shared by the screen's parts. Text sizes follow the
// application font, so a larger font makes every text larger.
QtObject {
    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }

    // Dark enough to read as text on the window colour (at least 4.5 : 1).
    readonly property color green: "#1E7B34"
    readonly property color orange: "#9E4F00"
    // Only for tints behind text.
    readonly property color brightGreen: "#34C759"
    readonly property color brightOrange: "#FF9500"
    readonly property color destructive: "#B3261E"
    // The highlight, darkened so that white on it and it on the window both
    // reach 4.5 : 1.
    readonly property color accent: Qt.darker(palette.highlight, 1.25)
    readonly property color text: palette.windowText
    readonly property color secondary: tint(palette.windowText, 0.6)

    function tint(colour, opacity) {
        return Qt.rgba(colour.r, colour.g, colour.b, opacity)
    }

    // The design's sizes are for a body text of 13.
    readonly property real body: Qt.application.font.pointSize > 0
                                 ? Qt.application.font.pointSize
                                 : Qt.application.font.pixelSize * 0.75
    // Small headings in capitals, where the language's capitals are the
    // plain ones of Unicode (not Turkish, Azeri, Lithuanian or Greek, whose
    // capitals need the language's own rules); the text itself stays as it
    // is for screen readers.
    function capitals(language) {
        return /^(tr|az|lt|el)([_-]|$)/.test(language) ? Font.MixedCase : Font.AllUppercase
    }

    function points(size) { return body * size / 13 }
    // An icon for text of that size: its drawing leaves a margin, so a
    // little taller than the text.
    function pixels(size) { return Math.round(points(size) * 4 / 3 * 1.2) }

    readonly property real title3: points(15)
    readonly property real headline: points(13)
    readonly property real callout: points(12)
    readonly property real subheadline: points(11)
    readonly property real caption: points(11)
}
