import QtQuick
import Tonerwise.Window

// Shown when the check found nothing at all.
Column {
    id: block

    required property DiagnosisModel model

    spacing: 14

    TextBlock {
        width: parent.width
        text: qsTr("I checked what it's doing, what it's connected to, and how much ink it has left. Nothing's wrong that I can see.")
        color: Theme.secondary
    }
    PushButton {
        text: qsTr("Print a test page")
        large: true
        working: block.model.fixRunning === "testPage"
        enabled: block.model.fixRunning === "" || working
        onClicked: block.model.printTestPage()
    }
    FixResult {
        width: parent.width
        said: block.model.fixResult
        buttons: ["testPage"]
        onCheckAgain: block.model.check()
    }
}
