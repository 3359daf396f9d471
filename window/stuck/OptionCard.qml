import QtQuick
import QtQuick.Controls
import Tonerwise.Window

// One assistant on offer: the whole card is the button. When it cannot be
// used it stays in view, greyed and outlined, and does not react; its text
// stays as easy to read as any secondary text.
AbstractButton {
    id: option

    property string title
    property string subtitle

    focusPolicy: Qt.StrongFocus
    padding: 14

    background: Rectangle {
        objectName: "optionBackground"
        radius: 10
        color: Theme.tint(Theme.palette.windowText,
                          option.enabled ? (option.down ? 0.1 : 0.05) : 0.02)
        border.width: option.visualFocus ? 2 : option.enabled ? 0 : 1
        border.color: option.visualFocus ? Theme.accent : Theme.tint(Theme.palette.windowText, 0.15)
    }

    contentItem: Item {
        implicitHeight: texts.height

        Column {
            id: texts
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 3

            TextBlock {
                width: parent.width
                text: option.title
                font.pointSize: Theme.headline
                font.weight: Font.DemiBold
                color: option.enabled ? Theme.text : Theme.secondary
                Accessible.ignored: true
            }
            TextBlock {
                objectName: "subtitle"
                width: parent.width
                text: option.subtitle
                font.pointSize: Theme.callout
                color: Theme.secondary
                Accessible.ignored: true
            }
        }
    }

    HoverHandler { cursorShape: option.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: enabled ? subtitle : qsTr("Not available. %1").arg(subtitle)
    Accessible.ignored: !visible
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
