import QtQuick

// The buttons under a finding; takes no room at all when it has none.
Item {
    id: actionRow

    required property var actions
    required property bool large
    signal pressed(string kind)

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
                text: modelData.label
                filled: modelData.filled
                large: actionRow.large
                onClicked: actionRow.pressed(modelData.kind)
            }
        }
    }
}
