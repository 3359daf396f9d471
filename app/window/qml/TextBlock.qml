import QtQuick
import QtQuick.Controls

// A wrapping text from data: never markup, named for screen readers.
Label {
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    color: Theme.text
    font.pointSize: Theme.body
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.ignored: !visible
}
