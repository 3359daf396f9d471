import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Tonerwise.Stuck

// A chat with the chosen assistant: the turns so far, whether it is thinking
// or failed, the answer field, and where typed text goes.
ColumnLayout {
    id: conversation
    required property StuckFlow flow

    spacing: 12 * StuckStyle.pt
    Component.onCompleted: draft.forceActiveFocus()

    Repeater {
        model: conversation.flow.transcript

        Item {
            id: turn
            required property var modelData
            Layout.fillWidth: true
            implicitHeight: Math.max(icon.height, said.implicitHeight)

            IconImage {
                id: icon
                width: 20 * StuckStyle.pt
                height: width
                sourceSize: Qt.size(width, height)
                source: turn.modelData.fromUser ? "icons/person.svg" : "icons/sparkles.svg"
                color: StuckStyle.secondary
                Accessible.ignored: true
            }
            PlainLabel {
                id: said
                objectName: "turn"
                anchors.left: icon.right
                anchors.leftMargin: 10 * StuckStyle.pt
                anchors.right: parent.right
                text: turn.modelData.text
                Accessible.name: (turn.modelData.fromUser ? qsTr("You said: %1")
                                                          : qsTr("The assistant said: %1"))
                                 .arg(turn.modelData.text)
            }
        }
    }

    Row {
        objectName: "thinking"
        visible: conversation.flow.thinking
        spacing: 8 * StuckStyle.pt
        BusyIndicator {
            running: parent.visible
            padding: 0
            width: 16 * StuckStyle.pt
            height: width
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
        PlainLabel {
            text: qsTr("Thinking…")
            color: StuckStyle.secondary
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    PlainLabel {
        objectName: "problem"
        visible: text !== ""
        Layout.fillWidth: true
        text: conversation.flow.problem
        font.pointSize: StuckStyle.fontSize(12)
        color: StuckStyle.orange
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8 * StuckStyle.pt

        TextField {
            id: draft
            objectName: "draft"
            Layout.fillWidth: true
            text: conversation.flow.draft
            onTextEdited: conversation.flow.draft = text
            onAccepted: if (conversation.flow.canSend) conversation.flow.send()
            placeholderText: qsTr("Type your answer…")
            font.pointSize: StuckStyle.fontSize(13)
            Accessible.name: qsTr("Your answer")
            background: Rectangle {
                implicitHeight: 26 * StuckStyle.pt
                radius: 6 * StuckStyle.pt
                color: StuckStyle.palette.base
                border.width: draft.activeFocus ? 2 : 1
                border.color: draft.activeFocus ? StuckStyle.palette.highlight : StuckStyle.tint(0.25)
            }
        }
        ActionButton {
            objectName: "send"
            text: qsTr("Send")
            enabled: conversation.flow.canSend
            onClicked: conversation.flow.send()
            Accessible.description: enabled ? "" : conversation.flow.thinking
                                                   ? qsTr("Not available while an answer is on its way.")
                                                   : qsTr("Not available until you type something.")
        }
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: Math.max(note.implicitHeight, back.implicitHeight)

        PlainLabel {
            id: note
            objectName: "conversationNote"
            anchors.left: parent.left
            anchors.right: back.left
            anchors.rightMargin: 14 * StuckStyle.pt
            anchors.verticalCenter: parent.verticalCenter
            text: conversation.flow.conversationNote
            font.pointSize: StuckStyle.fontSize(11)
            color: StuckStyle.secondary
        }
        LinkButton {
            id: back
            objectName: "backToList"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Back to the list")
            onClicked: conversation.flow.backToList()
        }
    }
}
