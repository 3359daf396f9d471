import QtQuick
import QtQuick.Controls
import Tonerwise.Window

// The support request: a note of the user's own, then the mail program or
// the clipboard, and what happened.
Rectangle {
    id: support

    required property StuckFlow flow
    // Where the keyboard starts when nothing above it can be pressed.
    readonly property Item firstButton: sendForHelp

    height: column.height + 32
    radius: 12
    color: Theme.tint(Theme.palette.windowText, 0.05)

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 10

        TextBlock {
            width: parent.width
            text: qsTr("Still stuck? Send this for help.")
            font.pointSize: Theme.points(16)
            font.weight: Font.DemiBold
        }
        TextBlock {
            width: parent.width
            text: qsTr("What Tonerwise found is attached automatically, so you don't have to describe any of it — and you don't need to understand it either. It opens as an email you can read before it goes anywhere, and the reply comes back to you.")
            font.pointSize: Theme.callout
            color: Theme.secondary
        }

        FontMetrics {
            id: noteMetrics
            font: note.font
        }
        // Two lines high at first, growing to four, then scrolling; empty, as
        // high as its hint, which wraps where a placeholder would be cut.
        ScrollView {
            objectName: "supportNoteView"
            width: parent.width
            height: Math.max(Math.min(Math.max(note.lineCount, 2), 4) * noteMetrics.lineSpacing,
                             hint.visible ? hint.height : 0)
                    + note.topPadding + note.bottomPadding

            TextArea {
                id: note
                objectName: "supportNote"
                text: support.flow.support.note
                onTextChanged: support.flow.support.note = text
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.pointSize: Theme.body
                background: Rectangle {
                    radius: 6
                    color: Theme.palette.base
                    border.width: note.activeFocus ? 2 : 1
                    border.color: note.activeFocus ? Theme.accent
                                                   : Theme.tint(Theme.palette.windowText, 0.25)
                }
                Accessible.name: qsTr("Anything you want to add")
                Accessible.description: hint.text
                // Tab moves on, as from every other field.
                Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)

                TextBlock {
                    id: hint
                    objectName: "supportNoteHint"
                    x: note.leftPadding
                    y: note.topPadding
                    width: note.width - note.leftPadding - note.rightPadding
                    visible: note.length === 0 && note.preeditText === ""
                    text: qsTr("Anything you want to add — what you were trying to print, what happened. Optional.")
                    font: note.font
                    color: note.placeholderTextColor
                    Accessible.ignored: true
                }
            }
        }

        Flow {
            width: parent.width
            spacing: 10
            PushButton {
                id: sendForHelp
                objectName: "sendForHelp"
                text: qsTr("Send for help")
                filled: true
                large: true
                onClicked: support.flow.sendSupport()
            }
            PushButton {
                objectName: "copyInstead"
                text: qsTr("Copy it instead")
                large: true
                onClicked: support.flow.copySupport()
            }
        }

        // Selectable, by mouse and by keyboard, so the support address can be
        // copied from it.
        TextEdit {
            id: status
            objectName: "supportStatus"
            visible: text !== ""
            width: parent.width
            text: support.flow.support.status
            // What became of the request shows, wherever the card is.
            onTextChanged: if (text !== "") InView.show(status)
            readOnly: true
            selectByMouse: true
            selectByKeyboard: true
            activeFocusOnTab: visible
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font.pointSize: Theme.callout
            color: Theme.secondary
            selectionColor: Theme.accent
            selectedTextColor: "white"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
            // Tab moves on, and its focus shows.
            Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            Rectangle {
                anchors.fill: parent
                anchors.margins: -3
                visible: status.activeFocus
                color: "transparent"
                radius: 3
                border.width: 2
                border.color: Theme.accent
            }
        }
    }
}
