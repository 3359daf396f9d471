import QtQuick
import QtQuick.Controls
import Tonerwise.Window

// A chat with the chosen assistant: the turns so far, whether it is thinking
// or failed, the answer field, and where typed text goes.
Column {
    id: conversation

    required property StuckFlow flow

    spacing: 12
    Component.onCompleted: draft.forceActiveFocus(Qt.TabFocusReason)
    // The turns above push the answer field down: it stays in sight, with
    // where what is typed goes, while the user is at it.
    Connections {
        target: conversation.flow.conversations
        function onTranscriptChanged() { conversation.keepTheFieldInSight() }
        function onThinkingChanged() { conversation.keepTheFieldInSight() }
        function onProblemChanged() { conversation.keepTheFieldInSight() }
    }
    function keepTheFieldInSight() {
        if (draft.activeFocus)
            InView.show(draft)
    }

    Repeater {
        model: conversation.flow.conversations.transcript

        Item {
            id: turn
            required property var modelData
            width: conversation.width
            height: Math.max(icon.height, said.height)

            Symbol {
                id: icon
                symbol: turn.modelData.fromUser ? "person" : "sparkles"
                size: Theme.pixels(17)
                color: Theme.secondary
            }
            TextBlock {
                id: said
                objectName: "turn"
                x: Math.max(20, icon.width) + 10
                width: parent.width - x
                text: turn.modelData.text
                Accessible.name: (turn.modelData.fromUser ? qsTr("You said: %1")
                                                          : qsTr("The assistant said: %1"))
                                 .arg(turn.modelData.text)
            }
        }
    }

    Row {
        objectName: "thinking"
        visible: conversation.flow.conversations.thinking
        spacing: 8
        BusyIndicator {
            running: parent.visible
            padding: 0
            width: Theme.pixels(13)
            height: width
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
        TextBlock {
            text: qsTr("Thinking…")
            color: Theme.secondary
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    TextBlock {
        objectName: "problem"
        visible: text !== ""
        width: parent.width
        text: conversation.flow.conversations.problem
        font.pointSize: Theme.callout
        color: Theme.orange
    }

    Item {
        width: parent.width
        height: Math.max(draft.implicitHeight, send.implicitHeight)

        TextField {
            id: draft
            objectName: "draft"
            anchors.left: parent.left
            anchors.right: send.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: conversation.flow.conversations.draft
            onTextEdited: conversation.flow.conversations.draft = text
            maximumLength: conversation.flow.conversations.draftLimit
            onAccepted: if (conversation.flow.conversations.canSend) conversation.flow.conversations.send()
            placeholderText: qsTr("Type your answer…")
            // Where what is typed goes is in sight whenever the field is.
            readonly property Item revealWith: noteRow
            font.pointSize: Theme.body
            background: Rectangle {
                implicitHeight: 28
                radius: 6
                color: Theme.palette.base
                border.width: draft.activeFocus ? 2 : 1
                border.color: draft.activeFocus ? Theme.accent
                                                : Theme.tint(Theme.palette.windowText, 0.25)
            }
            Accessible.name: qsTr("Your answer")
        }
        PushButton {
            id: send
            objectName: "send"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Send")
            enabled: conversation.flow.conversations.canSend
            onClicked: conversation.flow.conversations.send()
            Accessible.description: enabled ? ""
                                  : conversation.flow.conversations.thinking
                                    ? qsTr("Not available while an answer is on its way.")
                                    : qsTr("Not available until you type something.")
        }
    }

    Item {
        id: noteRow
        width: parent.width
        height: Math.max(note.height, back.implicitHeight)

        TextBlock {
            id: note
            objectName: "conversationNote"
            anchors.left: parent.left
            anchors.right: back.left
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: conversation.flow.conversations.note
            font.pointSize: Theme.subheadline
            color: Theme.secondary
        }
        LinkButton {
            id: back
            objectName: "backToList"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Back to the list")
            onClicked: conversation.flow.conversations.backToList()
        }
    }
}
