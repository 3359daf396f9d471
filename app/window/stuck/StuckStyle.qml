pragma Singleton
import QtQuick

// Sizes and colours of the panel, all relative to the application's font and
// palette, so a larger font makes the whole panel larger.
QtObject {
    readonly property FontMetrics metrics: FontMetrics {}
    readonly property SystemPalette palette: SystemPalette {}

    // One point of the layout: a line of body text is sixteen of them.
    readonly property real pt: metrics.height / 16
    // The size of a text style given in points against a 13-point body.
    function fontSize(points) {
        const body = metrics.font.pointSize > 0 ? metrics.font.pointSize
                                                : metrics.font.pixelSize * 0.75
        return body * points / 13
    }

    readonly property color text: palette.windowText
    readonly property color secondary: Qt.rgba(text.r, text.g, text.b, 0.68)
    readonly property color orange: "#b35900"
    function tint(opacity) {
        return Qt.rgba(text.r, text.g, text.b, opacity)
    }
}
