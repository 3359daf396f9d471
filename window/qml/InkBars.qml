import QtQuick
import Tonerwise.Window

// How full each supply is: its colour word, a bar, the level.
Column {
    id: inkBars

    required property var bars
    required property DiagnosisModel model

    // Every row's word and level columns line up, also with a large font.
    readonly property real wordWidth: Math.max(78, widest(bars.map(bar => bar.colourWord)))
    readonly property real levelWidth: Math.max(40, widest(bars.map(bar => bar.levelText)))

    function widest(texts) {
        let width = 0
        for (const text of texts)
            width = Math.max(width, Math.ceil(metrics.advanceWidth(text)) + 1)
        return width
    }

    spacing: 7

    FontMetrics {
        id: metrics
        font.pointSize: Theme.callout
    }

    Repeater {
        model: inkBars.bars

        Row {
            id: bar
            required property var modelData
            width: inkBars.width
            spacing: 10
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData.colourWord + ": " + modelData.levelText

            TextBlock {
                width: inkBars.wordWidth
                anchors.verticalCenter: parent.verticalCenter
                text: bar.modelData.colourWord
                font.pointSize: Theme.callout
                wrapMode: Text.NoWrap
                Accessible.ignored: true
            }
            Item {
                id: track
                width: bar.width - inkBars.wordWidth - inkBars.levelWidth - 2 * bar.spacing
                height: 9
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: Theme.tint(Theme.text, 0.09)
                }
                Rectangle {
                    width: inkBars.model.fillWidth(track.width, bar.modelData.level)
                    height: parent.height
                    radius: height / 2
                    color: bar.modelData.hasColour ? bar.modelData.colour : Theme.secondary
                }
            }
            TextBlock {
                width: inkBars.levelWidth
                anchors.verticalCenter: parent.verticalCenter
                text: bar.modelData.levelText
                font.pointSize: Theme.callout
                color: Theme.secondary
                wrapMode: Text.NoWrap
                horizontalAlignment: Text.AlignRight
                Accessible.ignored: true
            }
        }
    }
}
