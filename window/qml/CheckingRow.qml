import QtQuick
import QtQuick.Controls

// Shown alone while a check runs.
Row {
    spacing: 12

    BusyIndicator {
        id: spinner
        running: true
        implicitWidth: Theme.pixels(18)
        implicitHeight: implicitWidth
        padding: 0
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: qsTr("Checking")
    }
    TextBlock {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - spinner.width - parent.spacing
        text: qsTr("Having a look at your printer…")
        font.pointSize: Theme.title3
    }
}
