import QtQuick
import QtQuick.Controls
import Tonerwise.Window

// One assistant on offer: the whole card is the button. When it cannot be
// used it stays in view, faded, and does not react.
AbstractButton {
    id: option

    property string title
    property string subtitle
    property string badge

    focusPolicy: Qt.StrongFocus
    padding: 14
    opacity: enabled ? 1 : 0.55

    background: Rectangle {
        radius: 10
        color: Theme.tint(Theme.palette.windowText,
                          option.enabled ? (option.down ? 0.1 : 0.05) : 0.02)
        border.width: option.visualFocus ? 2 : 0
        border.color: Theme.accent
    }

    contentItem: Item {
        implicitHeight: Math.max(texts.height, pill.visible ? pill.height : 0)

        Column {
            id: texts
            anchors.left: parent.left
            anchors.right: pill.visible ? pill.left : parent.right
            anchors.rightMargin: pill.visible ? 12 : 0
            spacing: 3

            TextBlock {
                width: parent.width
                text: option.title
                font.pointSize: Theme.headline
                font.weight: Font.DemiBold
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

        Rectangle {
            id: pill
            visible: option.badge !== ""
            anchors.right: parent.right
            anchors.top: parent.top
            width: badgeText.implicitWidth + 16
            height: badgeText.implicitHeight + 6
            radius: height / 2
            color: Theme.tint(Theme.palette.windowText, 0.08)

            TextBlock {
                id: badgeText
                anchors.centerIn: parent
                wrapMode: Text.NoWrap
                text: option.badge
                font.pointSize: Theme.subheadline
                font.weight: Font.DemiBold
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
