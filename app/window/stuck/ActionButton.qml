import QtQuick
import QtQuick.Controls

// A button whose label is always plain text; `prominent` fills it with the
// accent colour, `large` gives it the larger size.
Button {
    id: button
    property bool prominent: false
    property bool large: false

    padding: (large ? 8 : 5) * StuckStyle.pt
    leftPadding: (large ? 18 : 12) * StuckStyle.pt
    rightPadding: leftPadding
    font.pointSize: StuckStyle.fontSize(large ? 14 : 13)
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Text {
        text: button.text
        font: button.font
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.prominent ? StuckStyle.palette.highlightedText : StuckStyle.palette.buttonText
        opacity: button.enabled ? 1 : 0.45
    }
    background: Rectangle {
        implicitHeight: 24 * StuckStyle.pt
        radius: 6 * StuckStyle.pt
        color: button.prominent ? Qt.darker(StuckStyle.palette.highlight, button.down ? 1.2 : 1)
                                : button.down ? StuckStyle.tint(0.16) : StuckStyle.palette.button
        border.width: button.visualFocus ? 2 : 1
        border.color: button.visualFocus ? StuckStyle.palette.highlight
                                         : button.prominent ? "transparent" : StuckStyle.tint(0.25)
        opacity: button.enabled ? 1 : 0.6
    }
}
