import QtQuick

// A thin line across the column, with `extra` space above and below it.
Item {
    property real extra: 0
    width: parent ? parent.width : 0
    height: 1 + 2 * extra
    Rectangle {
        y: parent.extra
        width: parent.width
        height: 1
        color: Theme.tint(Theme.palette.windowText, 0.15)
    }
}
