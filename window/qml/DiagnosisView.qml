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
            id: blockingCard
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
            id: footer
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

    // Scrolls so that all of `item` shows (or, `fromTop`, so that its top is
    // at the top of the view), if it is on this view's page; a little room
    // around it, so that its focus ring shows too. An item may name another
    // that is to be in sight with it, as `revealWith`.
    function reveal(item, fromTop) {
        const flickable = view.contentItem
        if (!item || !flickable || !flickable.contentItem)
            return
        let inside = false
        for (let parent = item.parent; parent && !inside; parent = parent.parent)
            inside = parent === flickable.contentItem
        if (!inside)
            return
        column.forceLayout()
        if (footer.item)
            footer.item.forceLayout()
        const room = 8
        let area = item.mapToItem(flickable.contentItem, 0, 0, item.width, item.height)
        const also = item.revealWith
        if (also && also.visible) {
            const other = also.mapToItem(flickable.contentItem, 0, 0, also.width, also.height)
            const topmost = Math.min(area.y, other.y)
            const bottom = Math.max(area.y + area.height, other.y + other.height)
            area = Qt.rect(area.x, topmost, area.width, bottom - topmost)
        }
        let top = flickable.contentY
        if (area.y + area.height + room > top + flickable.height)
            top = area.y + area.height + room - flickable.height
        if (fromTop || area.y - room < top)
            top = area.y - room
        flickable.contentY = Math.max(0, Math.min(top, flickable.contentHeight - flickable.height))
    }
    // A part just made or changed is laid out only when the next frame is
    // prepared: the item is brought into view again after two frames.
    property Item revealLater: null
    property bool revealFromTop: false
    property int framesToWait: 0
    function revealSoon(item, fromTop) {
        view.reveal(item, fromTop === true)
        view.revealLater = item
        view.revealFromTop = fromTop === true
        view.framesToWait = 2
        view.Window.window.update()
    }

    // What a part of the screen asks to be seen: a panel that opens, a
    // message that appears.
    Connections {
        target: InView
        function onRequested(item, fromTop) {
            view.revealSoon(item, fromTop)
        }
    }

    // Every focus change, by Tab or given by code, brings the focused control
    // into view.
    Connections {
        target: view.Window.window
        function onActiveFocusItemChanged() {
            view.revealSoon(view.Window.activeFocusItem)
        }
        function onFrameSwapped() {
            if (!view.revealLater)
                return
            view.reveal(view.revealLater, view.revealFromTop)
            if (--view.framesToWait > 0)
                view.Window.window.update()
            else
                view.revealLater = null
        }
    }

    // The visible item of that name under `item`; null when there is none.
    function shownItem(item, name) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (!child.visible)
                continue
            if (child.objectName === name)
                return child
            const found = view.shownItem(child, name)
            if (found)
                return found
        }
        return null
    }

    // After a fix, what came of it shows: what its button says (it failed or
    // was refused), the address of a page that did not open, its message, or
    // the blocking card (once the check that may follow is over).
    property bool fixEnded: false
    function revealWhatTheFixDid() {
        if (!view.fixEnded || view.model.checking)
            return
        view.fixEnded = false
        column.forceLayout()
        const said = view.model.fixResult.button !== "" ? view.shownItem(column, "fixResult")
                                                        : null
        view.revealSoon(said ? said
                    : view.model.unopenedAddress !== "" ? footer.item.unopenedItem
                    : view.model.actionMessage !== "" ? footer.item.messageItem
                    : blockingCard.item)
    }
    Connections {
        target: view.model
        function onFixRunningChanged() {
            if (view.model.fixRunning !== "")
                return
            view.fixEnded = true
            Qt.callLater(view.revealWhatTheFixDid)
        }
        // The check after the fix ended, or the fix's failure took the card.
        function onCheckingChanged() {
            Qt.callLater(view.revealWhatTheFixDid)
        }
        function onBlockingChanged() {
            Qt.callLater(view.revealWhatTheFixDid)
        }
        function onFixResultChanged() {
            Qt.callLater(view.revealWhatTheFixDid)
        }
    }

    Component.onCompleted: view.model.check()
}
