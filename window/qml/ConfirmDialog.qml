import QtQuick
import QtQuick.Controls
import Tonerwise.Window

// Asks before a fix that throws something away. Any way of closing it other
// than the fix's own button runs nothing.
Dialog {
    id: dialog

    required property DiagnosisModel model

    // Not drawn (the header below is ours, in plain text): it names the dialog
    // for screen readers.
    title: model.confirmTitle

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 64 : 420, Theme.pixels(13) * 30)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 20
    topPadding: 8
    bottomPadding: 0

    header: Label {
        text: dialog.model.confirmTitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.headline
        font.weight: Font.DemiBold
        padding: 20
        bottomPadding: 0
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    contentItem: TextBlock {
        text: dialog.model.confirmMessage
        color: Theme.secondary
    }

    footer: Item {
        implicitHeight: buttons.height + 40
        // Side by side when they fit, else one above the other.
        Grid {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            columns: neverMind.implicitWidth + confirmFix.implicitWidth + spacing
                     <= parent.width - 40 ? 2 : 1
            PushButton {
                id: neverMind
                objectName: "neverMind"
                text: qsTr("Never mind")
                onClicked: dialog.close()
            }
            PushButton {
                id: confirmFix
                objectName: "confirmFix"
                text: dialog.model.confirmLabel
                destructive: true
                onClicked: {
                    dialog.model.confirm()
                    dialog.close()
                }
            }
        }
    }

    onOpened: neverMind.forceActiveFocus(Qt.TabFocusReason)
    onClosed: dialog.model.dismissConfirmation()

    Connections {
        target: dialog.model
        function onPendingDestructiveFixChanged() {
            if (dialog.model.confirming)
                dialog.open()
            else
                dialog.close()
        }
    }
}
