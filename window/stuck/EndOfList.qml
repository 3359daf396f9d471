import QtQuick
import Tonerwise.Window

// After the things to try: the two assistants, the support request and the
// way back to the list.
Column {
    id: end

    required property StuckFlow flow

    spacing: 12
    // Whoever moved here goes on from the first option that works, by keyboard too.
    Component.onCompleted: (local.enabled ? local : cloud).forceActiveFocus(Qt.TabFocusReason)
    // The on-device option is looked up after the list shows: once it can be
    // used, it takes the focus the online one held meanwhile.
    Connections {
        target: end.flow
        function onLocalEnabledChanged() {
            if (end.flow.localEnabled && cloud.activeFocus)
                local.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    TextBlock {
        objectName: "heading"
        width: parent.width
        text: end.flow.heading
    }

    OptionCard {
        id: local
        objectName: "localOption"
        width: parent.width
        title: qsTr("The assistant that stays on this computer")
        subtitle: end.flow.localSubtitle
        badge: qsTr("Free")
        enabled: end.flow.localEnabled
        onClicked: end.flow.chooseLocal()
    }

    Column {
        visible: end.flow.localRemedy !== ""
        x: 2
        width: parent.width - 2
        spacing: 8

        TextBlock {
            objectName: "localRemedy"
            width: parent.width
            text: end.flow.localRemedy
            font.pointSize: Theme.callout
            color: Theme.secondary
        }
        PushButton {
            objectName: "openSettings"
            visible: end.flow.settingsLabel !== ""
            text: end.flow.settingsLabel
            onClicked: end.flow.openSettings()
        }
    }

    OptionCard {
        id: cloud
        objectName: "cloudOption"
        width: parent.width
        title: qsTr("The assistant that goes online")
        subtitle: qsTr("Better at unusual problems. What you type is sent to our service to answer.")
        onClicked: end.flow.chooseCloud()
    }

    Divider { extra: 2 }

    SupportCard {
        width: parent.width
        flow: end.flow
    }

    LinkButton {
        objectName: "startAgain"
        text: qsTr("Start the list again")
        onClicked: end.flow.startAgain()
    }
}
