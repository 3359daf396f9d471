import QtQuick
import Tonerwise.Window

// Under the findings: what the last fix did, the ways on, and the two panels
// the user can open.
Column {
    id: footer

    required property DiagnosisModel model
    required property StuckFlowMaker stuckFlows

    // The message of the last fix and the permission message, for the view
    // to bring into sight after a fix.
    readonly property Item messageItem: message.item
    readonly property Item permissionItem: permission.item

    spacing: 12

    Loader {
        id: message
        active: footer.model.actionMessage !== ""
        visible: active
        width: parent.width
        sourceComponent: Column {
            spacing: 8
            Row {
                width: parent.width
                spacing: 6
                Symbol {
                    id: done
                    symbol: "checkmark.circle.fill"
                    size: Theme.pixels(12)
                    color: Theme.green
                    y: 1
                }
                TextBlock {
                    width: parent.width - done.width - parent.spacing
                    text: footer.model.actionMessage
                    font.pointSize: Theme.callout
                    color: Theme.green
                }
            }
            // What the fix replaced, put back on request.
            PushButton {
                objectName: "putBack"
                visible: footer.model.putBackLabel !== ""
                text: footer.model.putBackLabel
                Accessible.name: text
                working: footer.model.fixRunning === "putBack"
                enabled: footer.model.fixRunning === "" || working
                onClicked: footer.model.putBack()
            }
        }
    }
    Loader {
        id: permission
        active: footer.model.permissionProblem
        visible: active
        width: parent.width
        sourceComponent: TextBlock {
            text: qsTr("This account isn't allowed to change printer settings on this computer, so I couldn't do that one. Whoever set the computer up can.")
            font.pointSize: Theme.callout
            color: Theme.secondary
        }
    }

    Divider {}

    Flow {
        width: parent.width
        spacing: 16

        PushButton {
            id: checkAgain
            text: qsTr("Check again")
            enabled: footer.model.fixRunning === ""
            onClicked: footer.model.check()
        }
        PushButton {
            text: footer.model.secondFooterLabel
            onClicked: footer.model.openStuck(false)
        }
        PushButton {
            text: qsTr("Ask a question")
            onClicked: footer.model.openStuck(true)
        }
        LinkButton {
            height: checkAgain.height
            text: footer.model.showingEvidence ? qsTr("Hide what I checked")
                                               : qsTr("Show me what I checked")
            onClicked: footer.model.toggleEvidence()
        }
    }

    Divider {
        extra: 6
        visible: footer.model.showingStuck
    }
    // The still-stuck flow; it starts afresh each time the panel opens.
    Loader {
        objectName: "stuckLoader"
        active: footer.model.showingStuck
        visible: active
        width: parent.width
        sourceComponent: StuckView {
            maker: footer.stuckFlows
            evidence: footer.model.allEvidence
            startAtHelpers: footer.model.stuckStartsAtHelpers
            // The panel, and its flow with it, closes here.
            onWorked: footer.model.recheck()
        }
    }

    Loader {
        active: footer.model.showingEvidence
        visible: active
        width: parent.width
        sourceComponent: EvidencePanel { lines: footer.model.allEvidence }
    }
}
