import QtQuick
import QtQuick.Layouts
import Tonerwise.Stuck

// After the things to try: the two assistants, the support request and the
// way back to the list.
ColumnLayout {
    id: end
    required property StuckFlow flow

    spacing: 12 * StuckStyle.pt
    // Whoever moved here by keyboard goes on from the first option that works.
    Component.onCompleted: (local.enabled ? local : cloud).forceActiveFocus(Qt.TabFocusReason)

    PlainLabel {
        objectName: "heading"
        Layout.fillWidth: true
        text: end.flow.heading
    }

    OptionCard {
        id: local
        objectName: "localOption"
        Layout.fillWidth: true
        title: qsTr("The assistant that stays on this computer")
        subtitle: end.flow.localSubtitle
        badge: qsTr("Free")
        enabled: end.flow.localEnabled
        onClicked: end.flow.chooseLocal()
    }

    ColumnLayout {
        visible: end.flow.localRemedy !== ""
        Layout.fillWidth: true
        Layout.leftMargin: 2 * StuckStyle.pt
        spacing: 8 * StuckStyle.pt

        PlainLabel {
            objectName: "localRemedy"
            Layout.fillWidth: true
            text: end.flow.localRemedy
            font.pointSize: StuckStyle.fontSize(12)
            color: StuckStyle.secondary
        }
        ActionButton {
            objectName: "openSettings"
            visible: end.flow.settingsLabel !== ""
            text: end.flow.settingsLabel
            onClicked: end.flow.openSettings()
        }
    }

    OptionCard {
        id: cloud
        objectName: "cloudOption"
        Layout.fillWidth: true
        title: qsTr("The assistant that goes online")
        subtitle: qsTr("Better at unusual problems. What you type is sent to our service to answer.")
        onClicked: end.flow.chooseCloud()
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 2 * StuckStyle.pt
        Layout.bottomMargin: 2 * StuckStyle.pt
        implicitHeight: 1
        color: StuckStyle.tint(0.15)
    }

    SupportCard {
        Layout.fillWidth: true
        flow: end.flow
    }

    LinkButton {
        objectName: "startAgain"
        text: qsTr("Start the list again")
        onClicked: end.flow.startAgain()
    }
}
