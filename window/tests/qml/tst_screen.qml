import QtQuick
import QtQuick.Controls
import QtTest
import Tonerwise.Window
import "../../../tests/support/TreeWalk.js" as TreeWalk
import "../../../tests/support/Contrast.js" as Contrast

// What a user does on the screen, clicked through.
TestCase {
    id: test
    name: "Screen"
    width: 640
    height: 800
    visible: true
    when: windowShown

    Component {
        id: screen
        DiagnosisView {
            width: 640
            height: 800
        }
    }

    // A printer that does not answer, found by a check that could not browse.
    readonly property var asleep: ({
        discovery: { notChecked: { reason: "switched off for this test" } },
        link: { kind: "wifi", vpnActive: false },
        queues: [{
            name: "Office", displayName: "Office", isDefault: true, state: 3,
            deviceURI: "ipp://192.168.1.9/ipp/print", makeAndModel: "Canon Laser",
            markers: [], pendingJobs: 0,
            reasons: [{ kind: "offline", raw: "offline-report", severity: "report" }]
        }]
    })
    // One printer listed twice under names with markup in them; the one in
    // use is right, so the other may be deleted.
    readonly property var markup: ({
        discovery: { sawPrinter: {} },
        link: { kind: "wifi", vpnActive: false },
        queues: [{
            name: "Study", displayName: "Study <b>Printer</b>", isDefault: true, state: 3,
            deviceURI: "ipp://192.168.1.7/ipp/print", makeAndModel: "HP <i>LaserJet</i> 400",
            markers: [], pendingJobs: 0, reasons: []
        }, {
            name: "Study_2", displayName: "Study <b>Printer</b> (2)", isDefault: false,
            state: 3, deviceURI: "ipp://192.168.1.7/ipp/print",
            makeAndModel: "Generic PostScript Printer", markers: [], pendingJobs: 0, reasons: []
        }]
    })

    // The scene graph lets go of the last test's images only in a frame after
    // it: without one, they are still held when the program ends.
    function cleanupTestCase() {
        wait(100)
    }

    function show(recording) {
        const model = bench.model(typeof recording === "string" ? recording
                                                                 : JSON.stringify(recording))
        const view = createTemporaryObject(screen, test, { model: model,
                                                              stuckFlows: bench.stuckFlows })
        verify(view)
        tryCompare(model, "checking", false)
        return view
    }

    // The whole window, the dialog's layer included.
    function shown() {
        return TreeWalk.descendants(test.Window.window.contentItem).filter(item => item.visible)
    }
    function isButton(item) {
        return typeof item.clicked === "function" && item.text !== undefined
    }
    function buttons() {
        return shown().filter(isButton)
    }
    function button(text) {
        const found = buttons().filter(item => item.text === text)
        verify(found.length === 1, "one button \"" + text + "\", found " + found.length
               + " among " + buttons().map(b => b.text))
        return found[0]
    }
    // Once the item has stopped moving (the positioners settle only when the
    // next frame is prepared, and a click at the old place would miss), and
    // long enough after the last click not to make a double click with it.
    function click(item) {
        let last = null
        tryVerify(() => {
            const here = item.mapToItem(null, 0, 0)
            const settled = last !== null && here.x === last.x && here.y === last.y
            last = here
            return settled
        })
        mouseClick(item, item.width / 2, item.height / 2, Qt.LeftButton, Qt.NoModifier,
                   Qt.styleHints.mouseDoubleClickInterval + 50)
    }
    function noButton(text) {
        verify(buttons().every(item => item.text !== text), "no button \"" + text + "\"")
    }
    function texts() {
        return shown().filter(item => item.textFormat !== undefined && item.text !== undefined
                                     && !isButton(item)).map(item => item.text)
    }
    function test_aDestructiveFixAsksFirst() {
        const view = show("paused-queue")
        click(button("Throw away the stuck page"))
        tryVerify(() => view.model.confirming)
        tryVerify(() => texts().includes("Throw away everything waiting to print?"))
        verify(texts().includes("This throws away what was waiting to print. You can print it again afterwards."))

        click(button("Never mind"))
        tryVerify(() => !view.model.confirming)
        tryVerify(() => buttons().every(b => b.text !== "Never mind"))
        wait(50)
        compare(bench.applied, [])
        verify(!view.model.checking)

        click(button("Throw away the stuck page"))
        tryVerify(() => buttons().some(b => b.text === "Never mind"))
        // The dialog's own button, not the card's.
        const inDialog = buttons().filter(b => b.text === "Throw away the stuck page"
                                               && b.objectName === "confirmFix")
        compare(inDialog.length, 1)
        click(inDialog[0])
        tryCompare(bench, "applied", ["Throw away the stuck page"])
        tryVerify(() => !view.model.confirming)
    }

    function test_escapeDismissesTheDialog() {
        const view = show("paused-queue")
        click(button("Throw away the stuck page"))
        tryVerify(() => buttons().some(b => b.text === "Never mind"))
        tryVerify(() => button("Never mind").activeFocus)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !view.model.confirming)
        wait(50)
        compare(bench.applied, [])
    }

    function test_itsAlreadyOnGoesAwayAfterTheCheck() {
        const view = show(asleep)
        verify(texts().includes("Your printer isn't answering"))
        click(button("It's already on"))
        tryVerify(() => view.model.userSaysItIsOn)
        tryCompare(view.model, "checking", false)
        // The finding is back, without its button.
        verify(texts().includes("Your printer isn't answering"))
        noButton("It's already on")
        compare(bench.applied, [])
    }

    function test_theEvidencePanelShowsEveryLineInOrder() {
        const view = show("duplicate-listing")
        // The blocking finding's lines first, then the others' in their order.
        const expected = [
            "both device-uri: ipp://192.168.1.60/ipp/print",
            "Brother_Laser: Brother Laser Model 2350 CUPS",
            "Brother_Laser_2: Generic PostScript Printer [default]",
            "Brother_Laser_2: printer-make-and-model = Generic PostScript Printer",
            "Black Toner: 9%",
            "Drum Unit: 80%"
        ]
        for (const line of expected)
            verify(!texts().includes(line))
        click(button("Show me what I checked"))
        tryVerify(() => buttons().some(b => b.text === "Hide what I checked"))
        const lines = shown().filter(item => item instanceof TextEdit).map(item => item.text)
        compare(lines, expected)
        click(button("Hide what I checked"))
        tryVerify(() => shown().every(item => !(item instanceof TextEdit)))
        button("Show me what I checked")
    }

    function test_nothingIsClickableWhileChecking() {
        const view = show("paper-jam")
        verify(buttons().length >= 4)
        bench.holdChecks()
        click(button("Check again"))
        tryCompare(view.model, "checking", true)
        compare(buttons().map(b => b.text), [])
        verify(texts().includes("Having a look at your printer…"))
        bench.releaseChecks()
        tryCompare(view.model, "checking", false)
        button("Check again")
        verify(!texts().includes("Having a look at your printer…"))
    }

    function test_aRunningFixShowsItIsWorkingAndHoldsTheRest() {
        const view = show("paused-queue")
        bench.holdFixes()
        click(button("Start printing again"))
        tryCompare(bench, "applied", ["Start printing again"])
        const running = button("Start printing again")
        tryVerify(() => running.working)
        compare(running.Accessible.description, "Working…")
        for (const other of ["Throw away the stuck page", "Check again"])
            verify(!button(other).enabled, other)
        click(running)
        wait(50)
        compare(bench.applied, ["Start printing again"])
        bench.releaseFixes()
        tryCompare(view.model, "fixRunning", "")
        tryCompare(view.model, "checking", false)
        verify(buttons().every(b => b.enabled && !b.working), buttons().map(b => b.text))
        compare(view.model.actionMessage, "Done.")
    }

    // What the pressed button says, beside it; the finding and its button stay.
    function test_aFixThatDidNotHappenSaysSoUnderItsButton_data() {
        return [
            { tag: "failed", fail: true,
              said: "That didn't work: cupsenable: Kitchen_Inkjet: the print service did not answer" },
            { tag: "refused", fail: false,
              said: "I couldn't start printing again: this account isn't allowed to change printer settings. Whoever set up this computer can." },
        ]
    }
    function test_aFixThatDidNotHappenSaysSoUnderItsButton(data) {
        const view = show("paused-queue")
        if (data.fail)
            bench.fixesFail("cupsenable: Kitchen_Inkjet: the print service did not answer")
        else
            bench.fixesAreRefused()
        const pressed = button("Start printing again")
        click(pressed)
        tryVerify(() => texts().includes(data.said))
        verify(texts().includes("Printing is paused"))
        verify(!texts().includes("That didn't work, and I don't know why."))
        const said = shown().find(item => item.objectName === "fixResultText")
        verify(said)
        compare(said.text, data.said)
        // Just under the button (once laid out), with the warning sign before it.
        const gap = () => said.mapToItem(null, 0, 0).y - pressed.mapToItem(null, 0, pressed.height).y
        tryVerify(() => gap() >= 0 && gap() < pressed.height, 5000, "" + gap())
        const row = said.parent
        verify(Array.from(row.children).some(item => item.symbol === "exclamationmark.triangle"
                                                && item.visible))
        // "Check again" beside a failure, none beside a refusal; it clears what was said.
        const checkAgain = shown().filter(item => item.objectName === "fixResultCheckAgain")
        compare(checkAgain.length, data.fail ? 1 : 0)
        if (data.fail) {
            click(checkAgain[0])
            tryCompare(view.model, "checking", false)
            tryVerify(() => !texts().includes(data.said))
        }
        compare(bench.applied, ["Start printing again"])
    }

    function test_aFailedFixLeadsTheFacts() {
        const view = show("paused-queue")
        bench.fixesFail("cupsenable: Kitchen_Inkjet: the print service did not answer")
        click(button("Start printing again"))
        tryVerify(() => shown().some(item => item.objectName === "fixResultText"))
        click(button("Show me what I checked"))
        tryVerify(() => shown().some(item => item instanceof TextEdit))
        const lines = shown().filter(item => item instanceof TextEdit).map(item => item.text)
        // The failure's one line first, then the findings', as before.
        compare(lines[0], "cupsenable: Kitchen_Inkjet: the print service did not answer")
        compare(lines.slice(1), view.model.allEvidence.slice(1))
        verify(lines.length > 1)
    }

    function test_markupInDataIsShownAsItIs() {
        const view = show(markup)
        click(button("Show me what I checked"))
        click(button("Delete the duplicate listing"))
        tryVerify(() => view.model.confirming)
        tryVerify(() => texts().includes("Delete the duplicate listing for “Study <b>Printer</b> (2)”?"))
        const withMarkup = shown().filter(item => typeof item.text === "string"
                                                   && item.text.indexOf("<") >= 0
                                                   && item.textFormat !== undefined)
        compare(withMarkup.map(item => item.text).sort(), [
            "Delete the duplicate listing for “Study <b>Printer</b> (2)”?",
            "Study <b>Printer</b>",
            "Study: HP <i>LaserJet</i> 400 [default]"])
        for (const item of withMarkup)
            compare(item.textFormat, Text.PlainText, item.text)
        // And drawn so: as wide as the text with its tags, which rich text drops.
        const name = withMarkup.find(item => item.text === "Study <b>Printer</b>")
        metrics.font = name.font
        metrics.text = name.text
        fuzzyCompare(name.implicitWidth, metrics.advanceWidth, 2)
    }

    function test_theStillStuckPanelInTheFooter() {
        const view = show("paper-jam")
        mouseClick(button("It still won't print"))
        tryVerify(() => texts().includes("Step 1 of 8"))
        // Where a new panel would start changes; the open one stays.
        mouseClick(button("Ask a question"))
        verify(view.model.stuckStartsAtHelpers)
        verify(texts().includes("Step 1 of 8"))

        // It was handed the diagnosis on screen and every evidence line.
        mouseClick(button("Skip these and ask for help"))
        mouseClick(button("Copy it instead"))
        pasted.clear()
        pasted.paste()
        verify(pasted.text.indexOf("Printer: Office Laser") >= 0, pasted.text)
        verify(view.model.allEvidence.length > 0)
        for (const line of view.model.allEvidence)
            verify(pasted.text.indexOf("\n  " + line + "\n") >= 0, line)

        mouseClick(button("Start the list again"))
        mouseClick(button("That worked"))
        tryCompare(view.model, "showingStuck", false)
        tryCompare(view.model, "checking", false)
        noButton("That worked")

        mouseClick(button("Ask a question"))
        tryVerify(() => texts().includes("Two assistants can talk it through with you. Either is fine to use whenever you like — you don't have to be stuck."))
    }

    function test_aFixThatFailsUnderTheOpenPanelReachesItsReport() {
        const view = show("paused-queue")
        mouseClick(button("Ask a question"))
        tryVerify(() => buttons().some(b => b.text === "Copy it instead"))
        bench.fixesFail("cupsenable: Kitchen_Inkjet: the print service did not answer")
        // The open panel scrolled the card out of sight: pressed without the mouse.
        button("Start printing again").clicked()
        tryVerify(() => texts().includes("That didn't work: cupsenable: Kitchen_Inkjet: the print service did not answer"))
        // The panel stays where it was, and goes by what is on screen now.
        button("Copy it instead").clicked()
        pasted.clear()
        pasted.paste()
        verify(pasted.text.indexOf("\n  cupsenable: Kitchen_Inkjet: the print service did not answer\n") >= 0,
               pasted.text)
    }

    TextEdit {
        id: pasted
        visible: false
        textFormat: TextEdit.PlainText
    }
    TextMetrics { id: metrics }

    function test_textColoursCanBeRead_data() {
        const window = Theme.palette.window
        const card = Contrast.over(Theme.tint(Theme.brightOrange, 0.09), window)
        const otherCard = Contrast.over(Theme.tint(Theme.text, 0.045), window)
        return [
            { tag: "green on the window", text: Theme.green, background: window },
            { tag: "orange on the window", text: Theme.orange, background: window },
            { tag: "orange on the main card", text: Theme.orange, background: card },
            { tag: "secondary on the window", text: Theme.secondary, background: window },
            { tag: "secondary on another card", text: Theme.secondary, background: otherCard },
            { tag: "links on the window", text: Theme.accent, background: window },
            { tag: "white on a filled button", text: Qt.rgba(1, 1, 1, 1), background: Theme.accent },
            { tag: "a destructive label", text: Theme.destructive, background: Theme.palette.button },
        ]
    }
    function test_textColoursCanBeRead(data) {
        const ratio = Contrast.ratio(data.text, data.background)
        verify(ratio >= 4.5, data.tag + ": " + ratio.toFixed(2) + " : 1")
    }
}
