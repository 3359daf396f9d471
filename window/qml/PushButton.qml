import QtQuick
import QtQuick.Controls

// A button whose text is plain text. `filled` draws it in the accent colour,
// for the one thing the user most likely wants; `large` for the main card.
Button {
    id: button

    property bool filled: false
    property bool large: false
    property bool destructive: false
    // Its fix is being carried out: a turning wheel beside the text.
    property bool working: false

    // Waiting for a fix that runs: plainly not to be pressed.
    opacity: enabled ? 1 : 0.45
    font.pointSize: large ? Theme.points(14) : Theme.body
    leftPadding: large ? 18 : 12
    rightPadding: working ? leftPadding + spinner.width + 8 : leftPadding
    topPadding: large ? 9 : 5
    bottomPadding: topPadding

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.filled ? "white" : (button.destructive ? Theme.destructive : Theme.text)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideNone
        // A label named after a printer can be longer than the row it sits in.
        wrapMode: Text.Wrap
    }

    // Fusion's frame stays for every kind; the filled kind covers it.
    Rectangle {
        parent: button.background
        anchors.fill: parent
        visible: button.filled
        radius: 3
        color: button.down ? Qt.darker(Theme.accent, 1.15) : Theme.accent
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.palette.windowText
    }

    BusyIndicator {
        id: spinner
        visible: button.working
        running: visible
        width: Theme.pixels(button.large ? 14 : 13)
        height: width
        padding: 0
        anchors.right: parent.right
        anchors.rightMargin: button.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true
    }

    Accessible.name: text
    Accessible.description: working ? qsTr("Working…") : ""
    Accessible.ignored: !visible
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
