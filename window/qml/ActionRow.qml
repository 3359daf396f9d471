import QtQuick
import Tonerwise.Window

// The buttons under a finding, and under them what became of the fix one of
// them asked for; takes no room at all when it has no buttons.
Item {
    id: actionRow

    required property var actions
    required property bool large
    // The model's fixRunning: while a fix runs, only its own button stays,
    // showing that it works.
    property string running: ""
    // The model's fixResult: said here when it is about one of these buttons.
    property var said: ({ button: "", text: "", checkAgain: false })
    signal pressed(int kind)
    signal checkAgain()

    visible: actions.length > 0
    // One more point above the buttons than the card's spacing gives.
    implicitHeight: visible ? column.height + 1 : 0

    Column {
        id: column
        y: 1
        width: parent.width
        spacing: 10

        Flow {
            id: flow
            width: parent.width
            spacing: 10

            Repeater {
                model: actionRow.actions
                PushButton {
                    required property var modelData
                    // A long label at a large text size wraps rather than
                    // running past the card.
                    width: Math.min(implicitWidth, flow.width)
                    text: modelData.label
                    filled: modelData.filled
                    large: actionRow.large
                    working: actionRow.running === modelData.button
                    enabled: actionRow.running === "" || working
                    onClicked: actionRow.pressed(modelData.kind)
                }
            }
        }
        FixResult {
            width: parent.width
            said: actionRow.said
            buttons: actionRow.actions.map(action => action.button)
            onCheckAgain: actionRow.checkAgain()
        }
    }
}
