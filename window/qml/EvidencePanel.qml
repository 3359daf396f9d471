import QtQuick

// The raw facts behind the findings, one line each, selectable to copy.
Rectangle {
    id: panel

    required property var lines
    readonly property int padding: 12

    implicitHeight: column.height + 2 * padding
    radius: 8
    color: Theme.tint(Theme.text, 0.04)
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("What I checked")

    Column {
        id: column
        x: panel.padding
        y: panel.padding
        width: panel.width - 2 * panel.padding
        spacing: 5

        Repeater {
            model: panel.lines
            TextEdit {
                required property string modelData
                width: column.width
                text: modelData
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                font.family: "monospace"
                font.pointSize: Theme.caption
                color: Theme.secondary
                selectionColor: Theme.accent
                selectedTextColor: "white"
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData
            }
        }
    }
}
