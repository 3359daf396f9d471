import QtQuick
import QtQuick.Controls

// The headline about the default printer, with a badge that says at a glance
// whether it can print.
Row {
    id: block

    required property var status
    readonly property bool canPrint: status.canPrint === true

    spacing: 16

    Rectangle {
        id: badge
        width: Math.max(52, icon.size + 12)
        height: width
        radius: width / 2
        color: Theme.tint(block.canPrint ? Theme.brightGreen : Theme.brightOrange, 0.15)
        Accessible.role: Accessible.Graphic
        Accessible.name: block.canPrint ? qsTr("Can print") : qsTr("Can't print")

        Symbol {
            id: icon
            anchors.centerIn: parent
            symbol: block.canPrint ? "checkmark" : "exclamationmark"
            size: Theme.pixels(24)
            color: block.canPrint ? Theme.green : Theme.orange
        }
    }

    Column {
        width: block.width - badge.width - block.spacing
        spacing: 5

        TextBlock {
            width: parent.width
            text: block.status.headline
            font.pointSize: Theme.points(25)
            font.weight: Font.DemiBold
            heading: true
        }
        TextBlock {
            width: parent.width
            text: block.status.printerName
        }
        TextBlock {
            width: parent.width
            visible: text !== ""
            text: block.status.detail
            font.pointSize: Theme.callout
            color: Theme.secondary
        }
    }
}
