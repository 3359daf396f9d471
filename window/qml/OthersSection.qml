import QtQuick
import Tonerwise.Window

// The findings that are worth knowing besides the one that stops printing.
Column {
    id: section

    required property string title
    required property var findings
    required property DiagnosisModel model

    spacing: 14

    TextBlock {
        width: parent.width
        text: section.title
        font.pointSize: Theme.subheadline
        font.weight: Font.DemiBold
        font.capitalization: Theme.capitals(Qt.uiLanguage)
        font.letterSpacing: 0.5
        color: Theme.secondary
        heading: true
    }

    Repeater {
        model: section.findings
        FindingCard {
            required property var modelData
            width: section.width
            finding: modelData
            prominent: false
            screenModel: section.model
        }
    }
}
