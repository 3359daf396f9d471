import QtQuick
import QtQuick.Controls

// Text from data or from the program, never read as markup, wrapping freely.
Label {
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: StuckStyle.text
    font.pointSize: StuckStyle.fontSize(13)
}
