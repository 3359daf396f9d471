import QtQuick
import Tonerwise.Window

// Under the findings: what the last fix that worked did, the ways on, and
// the two panels the user can open.
Column {
    id: footer

    required property DiagnosisModel model
    required property StuckFlowMaker stuckFlows

    // The message of the last fix, for the view to bring into sight after it.
    readonly property Item messageItem: message.item
    readonly property Item unopenedItem: unopened.item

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
            FixResult {
                width: parent.width
                said: footer.model.fixResult
                buttons: ["putBack"]
                onCheckAgain: footer.model.check()
            }
        }
    }
    // The page a fix could not open: its address to select or copy.
    Loader {
        id: unopened
        active: footer.model.unopenedAddress !== ""
        visible: active
        width: parent.width
        sourceComponent: Column {
            spacing: 6
            Row {
                width: parent.width
                spacing: 6
                Symbol {
                    id: warning
                    symbol: "exclamationmark"
                    size: Theme.pixels(12)
                    color: Theme.destructive
                    y: 1
                }
                TextEdit {
                    objectName: "unopenedMessage"
                    width: parent.width - warning.width - parent.spacing
                    text: qsTr("I couldn't open the page. Its address is here to copy: %1")
                              .arg(footer.model.unopenedAddress)
                    readOnly: true
                    selectByMouse: true
                    selectByKeyboard: true
                    activeFocusOnTab: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                    font.pointSize: Theme.callout
                    color: Theme.text
                    selectionColor: Theme.accent
                    selectedTextColor: "white"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            PushButton {
                objectName: "copyUnopened"
                x: warning.width + 6
                text: qsTr("Copy the address")
                onClicked: footer.model.copyUnopenedAddress()
            }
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
        // A panel that opens starts at the top of the view.
        onLoaded: InView.showFromTop(item)
        sourceComponent: StuckView {
            objectName: "stuckPanel"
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
        onLoaded: InView.showFromTop(item)
        sourceComponent: EvidencePanel {
            objectName: "evidencePanel"
            lines: footer.model.allEvidence
        }
    }
}
