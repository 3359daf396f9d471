import QtQuick

// The buttons under a finding; takes no room at all when it has none.
Item {
    id: actionRow

    required property var actions
    required property bool large
    // The model's fixRunning: while a fix runs, only its own button stays,
    // showing that it works.
    property string running: ""
    signal pressed(int kind)

    visible: actions.length > 0
    // One more point above the buttons than the card's spacing gives.
    implicitHeight: visible ? flow.height + 1 : 0

    Flow {
        id: flow
        y: 1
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
}
