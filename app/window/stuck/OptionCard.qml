import QtQuick
import QtQuick.Controls

// One assistant on offer: the whole card is the button. When it cannot be
// used it stays in view, faded, and does not react.
AbstractButton {
    id: option
    property string title
    property string subtitle
    property string badge

    focusPolicy: Qt.StrongFocus
    padding: 14 * StuckStyle.pt
    opacity: enabled ? 1 : 0.55
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: enabled ? subtitle : qsTr("Not available. %1").arg(subtitle)
    Accessible.onPressAction: if (enabled) clicked()

    background: Rectangle {
        radius: 10 * StuckStyle.pt
        color: StuckStyle.tint(option.enabled ? (option.down ? 0.1 : 0.05) : 0.02)
        border.width: option.visualFocus ? 2 : 0
        border.color: StuckStyle.palette.highlight
    }

    contentItem: Item {
        implicitHeight: Math.max(texts.implicitHeight, pill.visible ? pill.height : 0)

        Column {
            id: texts
            anchors.left: parent.left
            anchors.right: pill.visible ? pill.left : parent.right
            anchors.rightMargin: pill.visible ? 12 * StuckStyle.pt : 0
            spacing: 3 * StuckStyle.pt

            PlainLabel {
                width: parent.width
                text: option.title
                font.weight: Font.DemiBold
            }
            PlainLabel {
                objectName: "subtitle"
                width: parent.width
                text: option.subtitle
                font.pointSize: StuckStyle.fontSize(12)
                color: StuckStyle.secondary
            }
        }

        Rectangle {
            id: pill
            visible: option.badge !== ""
            anchors.right: parent.right
            anchors.top: parent.top
            width: badgeText.implicitWidth + 16 * StuckStyle.pt
            height: badgeText.implicitHeight + 6 * StuckStyle.pt
            radius: height / 2
            color: StuckStyle.tint(0.08)

            PlainLabel {
                id: badgeText
                anchors.centerIn: parent
                wrapMode: Text.NoWrap
                text: option.badge
                font.pointSize: StuckStyle.fontSize(11)
                font.weight: Font.DemiBold
            }
        }
    }
}
