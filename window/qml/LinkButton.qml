import QtQuick
import QtQuick.Controls

// A button drawn as a link: its text only, no frame.
AbstractButton {
    id: link

    focusPolicy: Qt.StrongFocus
    padding: 2
    font.pointSize: Theme.body

    contentItem: Text {
        text: link.text
        textFormat: Text.PlainText
        font.pointSize: link.font.pointSize
        font.underline: link.hovered || link.visualFocus
        color: Theme.accent
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        color: "transparent"
        radius: 3
        border.width: link.visualFocus ? 2 : 0
        border.color: Theme.accent
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.ignored: !visible
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
