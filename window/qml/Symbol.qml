import QtQuick
import QtQuick.Controls.impl

// One of the bundled monochrome icons, tinted.
IconImage {
    required property string symbol
    property real size: Theme.pixels(13)

    source: "qrc:/Tonerwise/Window/icons/" + symbol + ".svg"
    sourceSize: Qt.size(size, size)
    width: size
    height: size
    Accessible.ignored: true
}
