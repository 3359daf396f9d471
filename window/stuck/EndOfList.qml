import QtQuick
import Tonerwise.Window

// After the things to try: the two assistants, the support request and the
// way back to the list.
Column {
    id: end

    required property StuckFlow flow

    spacing: 12
    // Whoever moved here goes on from the first option that works, by keyboard
    // too; with neither, from the support request.
    property Item placed: null
    Component.onCompleted: {
        placed = local.enabled ? local : cloud.enabled ? cloud : support.firstButton
        placed.forceActiveFocus(Qt.TabFocusReason)
    }
    // The on-device option is looked up after the list shows: once it can be
    // used, it takes the focus given meanwhile, if the user has left it there.
    readonly property bool localReady: end.flow.localOption.enabled
    onLocalReadyChanged: {
        if (localReady && end.placed && end.placed.activeFocus)
            local.forceActiveFocus(Qt.TabFocusReason)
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
        subtitle: end.flow.localOption.subtitle
        enabled: end.flow.localOption.enabled
        onClicked: end.flow.chooseLocal()
    }

    Column {
        visible: end.flow.localOption.remedy !== ""
        x: 2
        width: parent.width - 2
        spacing: 8

        TextBlock {
            objectName: "localRemedy"
            width: parent.width
            text: end.flow.localOption.remedy
            font.pointSize: Theme.callout
            color: Theme.secondary
        }
        PushButton {
            objectName: "openSettings"
            visible: end.flow.localOption.settingsLabel !== ""
            text: end.flow.localOption.settingsLabel
            onClicked: end.flow.localOption.openSettings()
        }
    }

    OptionCard {
        id: cloud
        objectName: "cloudOption"
        width: parent.width
        title: qsTr("The assistant that goes online")
        subtitle: end.flow.cloudSubtitle
        enabled: end.flow.cloudEnabled
        onClicked: end.flow.chooseCloud()
    }

    Divider { extra: 2 }

    SupportCard {
        id: support
        width: parent.width
        flow: end.flow
    }

    LinkButton {
        objectName: "startAgain"
        text: qsTr("Start the list again")
        onClicked: end.flow.startAgain()
    }
}
