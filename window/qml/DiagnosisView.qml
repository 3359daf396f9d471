import QtQuick
import QtQuick.Controls
import Tonerwise.Window

// The whole content of the window: one column that scrolls, showing either
// the checking row or the diagnosis with its footer.
ScrollView {
    id: view

    required property DiagnosisModel model
    required property StuckFlowMaker stuckFlows
    readonly property int minimumWidth: 560
    readonly property int minimumHeight: 560
    readonly property int margin: 32

    contentWidth: availableWidth
    contentHeight: column.height + 2 * margin
    // Shown whenever there is more than fits, not only while scrolling.
    ScrollBar.vertical.policy: contentHeight > height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    Column {
        id: column
        objectName: "column"
        x: view.margin
        y: view.margin
        width: Math.min(640, view.availableWidth) - 2 * view.margin
        spacing: 26

        Loader {
            active: view.model.checking
            visible: active
            width: parent.width
            sourceComponent: CheckingRow {}
        }
        Loader {
            active: !view.model.checking
            visible: active
            width: parent.width
            sourceComponent: StatusBlock { status: view.model.status }
        }
        Loader {
            active: view.model.hasBlocking
            visible: active
            width: parent.width
            sourceComponent: FindingCard {
                finding: view.model.blocking
                prominent: true
                screenModel: view.model
            }
        }
        Loader {
            active: view.model.others.length > 0
            visible: active
            width: parent.width
            sourceComponent: OthersSection {
                title: view.model.sectionTitle
                findings: view.model.others
                model: view.model
            }
        }
        Loader {
            active: view.model.nothingFound
            visible: active
            width: parent.width
            sourceComponent: NothingWrong { model: view.model }
        }
        Loader {
            active: !view.model.checking
            visible: active
            width: parent.width
            sourceComponent: Footer {
                model: view.model
                stuckFlows: view.stuckFlows
            }
        }
    }

    ConfirmDialog {
        model: view.model
    }

    Component.onCompleted: view.model.check()
}
