import QtQuick
import Tonerwise.Window

// The still-stuck panel: exactly one of its three faces at a time. Its flow
// is made once when the panel opens and goes with the panel.
Item {
    id: panel

    required property StuckFlowMaker maker
    required property var evidence // the established facts, one line each
    required property bool startAtHelpers
    // "That worked": the screen closes the panel and checks again. Nothing of
    // the panel runs after it.
    signal worked()

    property StuckFlow flow: null
    // Once: a flag changed while the panel is open does not rebuild it.
    Component.onCompleted: flow = maker.open(panel, evidence, startAtHelpers)
    onEvidenceChanged: maker.follow(flow, evidence)

    implicitHeight: face.implicitHeight

    Loader {
        id: face
        objectName: "face"
        width: parent.width
        active: panel.flow !== null
        // A new list of things to try, or its end, starts at the top of the
        // view; a conversation shows where its answer field is.
        onLoaded: if (panel.flow.face !== StuckFlow.Conversation) InView.showFromTop(panel)
        sourceComponent: !panel.flow ? null
                       : panel.flow.face === StuckFlow.Conversation ? conversationFace
                       : panel.flow.face === StuckFlow.RemedyStep ? remedyFace : endFace
    }

    Component {
        id: remedyFace
        RemedyStep {
            flow: panel.flow
            onWorked: panel.worked()
        }
    }
    Component {
        id: endFace
        EndOfList { flow: panel.flow }
    }
    Component {
        id: conversationFace
        Conversation { flow: panel.flow }
    }
}
