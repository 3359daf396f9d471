import QtQuick
import Tonerwise.Window

// One thing to try: an introduction, the card with its step, title and how to
// do it, and the three ways on.
Column {
    id: step

    required property StuckFlow flow
    // "That worked": the screen closes the panel and checks again.
    signal worked()

    spacing: 14
    // Whoever moved here goes on from the first button, by keyboard too.
    Component.onCompleted: thatWorked.forceActiveFocus(Qt.TabFocusReason)

    TextBlock {
        objectName: "introduction"
        width: parent.width
        text: step.flow.introduction
    }

    Rectangle {
        width: parent.width
        height: card.height + 32
        radius: 12
        color: Theme.tint(Theme.palette.windowText, 0.05)

        Column {
            id: card
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 6

            TextBlock {
                objectName: "stepText"
                width: parent.width
                text: step.flow.stepText
                font.pointSize: Theme.subheadline
                font.weight: Font.DemiBold
                font.capitalization: Theme.capitals(Qt.uiLanguage)
                color: Theme.secondary
            }
            TextBlock {
                objectName: "remedyTitle"
                width: parent.width
                text: step.flow.remedyTitle
                font.pointSize: Theme.points(19)
                font.weight: Font.DemiBold
            }
            TextBlock {
                width: parent.width
                text: step.flow.remedyDetail
                font.pointSize: Theme.callout
            }
        }
    }

    // Wraps when a large font leaves no room for both.
    Flow {
        width: parent.width
        spacing: 10
        PushButton {
            id: thatWorked
            objectName: "thatWorked"
            text: qsTr("That worked")
            filled: true
            large: true
            onClicked: step.worked()
        }
        PushButton {
            objectName: "didntHelp"
            text: qsTr("That didn't help")
            large: true
            onClicked: step.flow.didntHelp()
        }
    }

    LinkButton {
        objectName: "skip"
        text: qsTr("Skip these and ask for help")
        onClicked: step.flow.skip()
    }
}
