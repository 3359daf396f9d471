import QtQuick
import Tonerwise.Window

// What became of a fix, said under the buttons one of which asked for it:
// the warning sign, one sentence, and "Check again" beside it when looking
// again may help. Takes no room when it has nothing to say here.
Item {
    id: fixResult

    // The model's fixResult, and the names of the buttons this sits under.
    required property var said
    required property var buttons
    signal checkAgain()

    readonly property bool shown: said.button !== "" && buttons.indexOf(said.button) >= 0

    objectName: "fixResult"
    visible: shown
    implicitHeight: shown ? flow.height : 0

    Flow {
        id: flow
        width: parent.width
        spacing: 10

        Row {
            id: message
            spacing: 6
            // As wide as its sentence, at most the whole row; a long one wraps.
            width: Math.min(warning.width + spacing + sentence.implicitWidth, flow.width)
            Symbol {
                id: warning
                symbol: "exclamationmark.triangle"
                size: Theme.pixels(13)
                color: Theme.orange
            }
            TextBlock {
                id: sentence
                objectName: "fixResultText"
                width: message.width - warning.width - message.spacing
                text: fixResult.said.text
                font.pointSize: Theme.callout
            }
        }
        PushButton {
            objectName: "fixResultCheckAgain"
            visible: fixResult.said.checkAgain
            text: qsTr("Check again")
            onClicked: fixResult.checkAgain()
        }
    }
}
