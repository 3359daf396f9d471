import QtQuick
import QtQuick.Layouts
import Tonerwise.Stuck

// One thing to try: an introduction, the card with its step, title and how to
// do it, and the three ways on.
ColumnLayout {
    id: step
    required property StuckFlow flow
    // "That worked": the screen closes the panel and checks again.
    signal worked()

    spacing: 14 * StuckStyle.pt
    // Whoever moved here by keyboard goes on from the first button.
    Component.onCompleted: thatWorked.forceActiveFocus(Qt.TabFocusReason)

    PlainLabel {
        objectName: "introduction"
        Layout.fillWidth: true
        text: step.flow.introduction
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight + 32 * StuckStyle.pt
        radius: 12 * StuckStyle.pt
        color: StuckStyle.tint(0.05)

        ColumnLayout {
            id: card
            anchors.fill: parent
            anchors.margins: 16 * StuckStyle.pt
            spacing: 6 * StuckStyle.pt

            PlainLabel {
                objectName: "stepText"
                Layout.fillWidth: true
                text: step.flow.stepText
                font.pointSize: StuckStyle.fontSize(11)
                font.weight: Font.DemiBold
                font.capitalization: Font.AllUppercase
                color: StuckStyle.secondary
            }
            PlainLabel {
                objectName: "remedyTitle"
                Layout.fillWidth: true
                text: step.flow.remedyTitle
                font.pointSize: StuckStyle.fontSize(19)
                font.weight: Font.DemiBold
            }
            PlainLabel {
                Layout.fillWidth: true
                text: step.flow.remedyDetail
                font.pointSize: StuckStyle.fontSize(12)
            }
        }
    }

    Row {
        spacing: 10 * StuckStyle.pt
        ActionButton {
            id: thatWorked
            objectName: "thatWorked"
            text: qsTr("That worked")
            prominent: true
            large: true
            onClicked: step.worked()
        }
        ActionButton {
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
