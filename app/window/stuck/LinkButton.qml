import QtQuick
import QtQuick.Controls

// A button drawn as a link: its text only, in the accent colour.
AbstractButton {
    id: link
    focusPolicy: Qt.StrongFocus
    padding: 2 * StuckStyle.pt
    font.pointSize: StuckStyle.fontSize(13)
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: clicked()

    contentItem: Text {
        text: link.text
        font.pointSize: link.font.pointSize
        font.underline: link.hovered || link.visualFocus
        textFormat: Text.PlainText
        color: StuckStyle.palette.highlight
    }
    background: Rectangle {
        color: "transparent"
        radius: 3 * StuckStyle.pt
        border.width: link.visualFocus ? 2 : 0
        border.color: StuckStyle.palette.highlight
    }
}
