import QtQuick
import QtQuick.Controls
import Tonerwise.Window

// The one window of the program: the diagnosis screen over its model.
ApplicationWindow {
    id: window
    // A language written right to left mirrors the whole window.
    LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
    LayoutMirroring.childrenInherit: true

    required property DiagnosisModel model
    required property StuckFlowMaker stuckFlows

    objectName: "main"
    title: "Tonerwise"
    width: 640
    height: 800
    minimumWidth: view.minimumWidth
    minimumHeight: view.minimumHeight
    visible: true

    DiagnosisView {
        id: view
        anchors.fill: parent
        model: window.model
        stuckFlows: window.stuckFlows
    }

    Shortcut {
        sequences: ["Ctrl+Q"]
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }
    // Application-wide, as a window shortcut is held back while the dialog
    // before a fix is open.
    Shortcut {
        sequences: ["Ctrl+W"]
        context: Qt.ApplicationShortcut
        onActivated: window.close()
    }
}
