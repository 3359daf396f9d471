import QtQuick
import QtQuick.Controls
import Tonerwise.Window

// One finding in its box: symbol, headline, detail, ink bars, its buttons,
// and what reassures or qualifies it.
Rectangle {
    id: card

    required property var finding
    required property bool prominent
    // Not "model": a Repeater fills a delegate's property of that name itself.
    required property DiagnosisModel screenModel

    readonly property int padding: 16

    implicitHeight: row.height + 2 * padding
    radius: 12
    color: prominent ? Theme.tint(Theme.brightOrange, 0.09) : Theme.tint(Theme.text, 0.045)

    Row {
        id: row
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: 14

        Item {
            id: glyphFrame
            width: Math.max(26, glyph.size)
            height: glyph.size + 2
            Symbol {
                id: glyph
                y: 2
                anchors.horizontalCenter: parent.horizontalCenter
                symbol: card.finding.symbol
                size: Theme.pixels(19)
                color: card.prominent ? Theme.orange : Theme.secondary
            }
        }

        Column {
            width: row.width - glyphFrame.width - row.spacing
            spacing: 9

            TextBlock {
                width: parent.width
                text: card.finding.headline
                font.pointSize: card.prominent ? Theme.points(21) : Theme.headline
                font.weight: Font.DemiBold
                heading: true
            }
            TextBlock {
                width: parent.width
                visible: card.finding.hasDetail
                text: card.finding.detail
                font.pointSize: card.prominent ? Theme.body : Theme.callout
                color: card.prominent ? Theme.text : Theme.secondary
            }
            Loader {
                active: card.finding.inkBars.length > 0
                visible: active
                width: parent.width
                sourceComponent: Item {
                    implicitHeight: bars.height + 6
                    InkBars {
                        id: bars
                        y: 3
                        width: parent.width
                        bars: card.finding.inkBars
                        model: card.screenModel
                    }
                }
            }
            ActionRow {
                width: parent.width
                actions: card.finding.actions
                large: card.prominent
                running: card.screenModel.fixRunning
                said: card.screenModel.fixResult
                onPressed: kind => card.screenModel.press(card.finding.position, kind)
                onCheckAgain: card.screenModel.check()
            }
            TextBlock {
                width: parent.width
                visible: card.finding.hasReassurance
                text: card.finding.reassurance
                font.pointSize: Theme.caption
                color: Theme.secondary
            }
            Row {
                visible: card.finding.guess
                width: parent.width
                spacing: 5
                Symbol {
                    id: guessIcon
                    symbol: "questionmark.circle"
                    size: Theme.pixels(11)
                    color: Theme.secondary
                    anchors.verticalCenter: parent.verticalCenter
                }
                TextBlock {
                    width: parent.width - guessIcon.width - parent.spacing
                    text: qsTr("My best guess, not something I know for certain.")
                    font.pointSize: Theme.caption
                    color: Theme.secondary
                }
            }
        }
    }
}
