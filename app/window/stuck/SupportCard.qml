import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonerwise.Stuck

// The support request: a note of the user's own, then the mail program or
// the clipboard, and what happened.
Rectangle {
    id: support
    required property StuckFlow flow

    implicitHeight: column.implicitHeight + 32 * StuckStyle.pt
    radius: 12 * StuckStyle.pt
    color: StuckStyle.tint(0.05)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16 * StuckStyle.pt
        spacing: 10 * StuckStyle.pt

        PlainLabel {
            Layout.fillWidth: true
            text: qsTr("Still stuck? Send this for help.")
            font.pointSize: StuckStyle.fontSize(16)
            font.weight: Font.DemiBold
        }
        PlainLabel {
            Layout.fillWidth: true
            text: qsTr("What Tonerwise found is attached automatically, so you don't have to describe any of it — and you don't need to understand it either. It opens as an email you can read before it goes anywhere, and the reply comes back to you.")
            font.pointSize: StuckStyle.fontSize(12)
            color: StuckStyle.secondary
        }

        FontMetrics {
            id: noteMetrics
            font: note.font
        }
        // Two lines high at first, growing to four, then scrolling.
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(Math.max(note.lineCount, 2), 4) * noteMetrics.lineSpacing
                                    + note.topPadding + note.bottomPadding

            TextArea {
                id: note
                objectName: "supportNote"
                text: support.flow.supportNote
                onTextChanged: support.flow.supportNote = text
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                placeholderText: qsTr("Anything you want to add — what you were trying to print, what happened. Optional.")
                font.pointSize: StuckStyle.fontSize(13)
                Accessible.name: qsTr("Anything you want to add")
                Accessible.description: placeholderText
                // Tab moves on, as in every other field.
                Keys.onTabPressed: event => nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: event => nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                background: Rectangle {
                    radius: 6 * StuckStyle.pt
                    color: StuckStyle.palette.base
                    border.width: note.activeFocus ? 2 : 1
                    border.color: note.activeFocus ? StuckStyle.palette.highlight : StuckStyle.tint(0.25)
                }
            }
        }

        Row {
            spacing: 10 * StuckStyle.pt
            ActionButton {
                objectName: "sendForHelp"
                text: qsTr("Send for help")
                prominent: true
                large: true
                onClicked: support.flow.sendSupport()
            }
            ActionButton {
                objectName: "copyInstead"
                text: qsTr("Copy it instead")
                large: true
                onClicked: support.flow.copySupport()
            }
        }

        // Selectable, so the support address can be copied from it.
        TextEdit {
            objectName: "supportStatus"
            visible: text !== ""
            Layout.fillWidth: true
            text: support.flow.supportStatus
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font.pointSize: StuckStyle.fontSize(12)
            color: StuckStyle.secondary
            selectionColor: StuckStyle.palette.highlight
            selectedTextColor: StuckStyle.palette.highlightedText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
