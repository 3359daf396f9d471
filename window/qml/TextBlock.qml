import QtQuick
import QtQuick.Controls

// A wrapping text from data: never markup, named for screen readers, who can
// jump from heading to heading.
Label {
    property bool heading: false

    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    color: Theme.text
    font.pointSize: Theme.body
    Accessible.role: heading ? Accessible.Heading : Accessible.StaticText
    Accessible.name: text
    Accessible.ignored: !visible
}
