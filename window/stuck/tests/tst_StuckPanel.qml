import QtQuick
import QtTest
import Tonerwise.Window
import "../../../tests/support/TreeWalk.js" as TreeWalk
import "../../../tests/support/Contrast.js" as Contrast

TestCase {
    id: testCase
    name: "StuckPanel"
    visible: true
    when: windowShown
    width: 600
    height: 900

    Component {
        id: panelComponent
        StuckView {
            width: testCase.width
            maker: stuckMaker
            evidence: ["Office: printer-state=3"]
        }
    }

    function open(startAtHelpers) {
        const panel = createTemporaryObject(panelComponent, testCase, {startAtHelpers: startAtHelpers})
        verify(panel)
        return panel
    }
    function child(panel, name) {
        const found = findChild(panel, name)
        verify(found, name)
        return found
    }
    function inside(item, panel) {
        for (let up = item; up; up = up.parent)
            if (up === panel)
                return true
        return false
    }

    // The scene graph lets go of the last test's images only in a frame after
    // it: without one, they are still held when the program ends.
    function cleanupTestCase() {
        wait(100)
    }

    function init() {
        desk.setModelReady(true)
        desk.holdAnswers(false)
        desk.answer("Is the printer's light on?")
        desk.setOnlineService(true)
    }

    function test_walkingTheList() {
        const panel = open(false)
        compare(child(panel, "introduction").text,
                "I can't see what's wrong from here — but there are a few things that fix most printers. Let's go through them.")
        compare(child(panel, "stepText").text, "Step 1 of 8")
        compare(child(panel, "remedyTitle").text, "Switch the printer off, then on again")

        mouseClick(child(panel, "didntHelp"))
        compare(child(panel, "introduction").text, "Right, next one.")
        compare(child(panel, "stepText").text, "Step 2 of 8")
        compare(child(panel, "remedyTitle").text, "Look at the printer itself")

        mouseClick(child(panel, "skip"))
        compare(child(panel, "heading").text,
                "That's everything I know to try, and I'm not going to pretend I know what's wrong. Two ways I can keep going:")

        mouseClick(child(panel, "startAgain"))
        compare(child(panel, "stepText").text, "Step 1 of 8")
        compare(child(panel, "introduction").text,
                "I can't see what's wrong from here — but there are a few things that fix most printers. Let's go through them.")
    }

    function test_thatWorkedAsksTheScreen() {
        const panel = open(false)
        const worked = signalSpy.createObject(testCase, {target: panel, signalName: "worked"})
        mouseClick(child(panel, "thatWorked"))
        compare(worked.count, 1)
        compare(child(panel, "stepText").text, "Step 1 of 8")
    }

    function test_openedForTheAssistants() {
        const panel = open(true)
        compare(child(panel, "heading").text,
                "Two assistants can talk it through with you. Either is fine to use whenever you like — you don't have to be stuck.")
        mouseClick(child(panel, "startAgain"))
        compare(child(panel, "introduction").text,
                "I can't see what's wrong from here — but there are a few things that fix most printers. Let's go through them.")
    }

    // A disabled option is drawn opaque: every text of it reads at 4.5 : 1 at least.
    function readable(option) {
        verify(!option.enabled)
        let opacity = 1
        for (let up = option; up; up = up.parent)
            opacity *= up.opacity
        compare(opacity, 1)
        const card = Contrast.over(child(option, "optionBackground").color, Theme.palette.window)
        const texts = TreeWalk.descendants(option).filter(item => item.textFormat !== undefined
                                                                 && item.text !== "")
        verify(texts.length >= 2)
        for (const text of texts) {
            const ratio = Contrast.ratio(text.color, card)
            verify(ratio >= 4.5, text.text + ": " + ratio.toFixed(2) + " : 1")
        }
    }

    function test_anUnavailableOnDeviceAssistantDoesNotReact() {
        desk.setModelReady(false)
        const panel = open(true)
        const option = child(panel, "localOption")
        readable(option)
        verify(child(panel, "localRemedy").visible)
        verify(!child(panel, "openSettings").visible)
        const asked = desk.questions
        mouseClick(option)
        option.Accessible.pressAction()
        verify(child(panel, "heading"))
        compare(desk.questions, asked)
    }

    // With no service set up, the online option says so and does not react,
    // and the keyboard starts at the support request.
    function test_theOnlineOptionWithoutAService() {
        desk.setModelReady(false)
        desk.setOnlineService(false)
        const panel = open(true)
        const option = child(panel, "cloudOption")
        readable(option)
        compare(child(option, "subtitle").text, "Not set up on this computer.")
        mouseClick(option)
        option.Accessible.pressAction()
        verify(child(panel, "heading"))
        verify(child(panel, "sendForHelp").activeFocus)
    }

    function test_theSupportNoteGrowsFromTwoToFourLines() {
        const panel = open(true)
        const note = child(panel, "supportNote")
        const view = child(panel, "supportNoteView")
        const heights = []
        for (const lines of [1, 2, 3, 4, 6]) {
            note.text = Array(lines).fill("line").join("\n")
            compare(note.lineCount, lines)
            heights.push(view.height)
        }
        compare(heights[0], heights[1])
        verify(heights[1] < heights[2] && heights[2] < heights[3], heights)
        compare(heights[4], heights[3])
        compare(panel.flow.support.note, note.text)
    }

    function test_returnSendsOnlyWhenSendIsEnabled() {
        const panel = open(true)
        desk.holdAnswers(true)
        mouseClick(child(panel, "localOption"))
        const draft = child(panel, "draft")
        verify(draft.activeFocus)
        verify(child(panel, "thinking").visible)
        const asked = desk.questions

        keyClick("O"); keyClick("k")
        verify(!child(panel, "send").enabled)
        keyClick(Qt.Key_Return)
        compare(draft.text, "Ok")
        compare(desk.questions, asked)

        desk.releaseAnswers()
        tryVerify(() => !child(panel, "thinking").visible)
        verify(child(panel, "send").enabled)
        desk.holdAnswers(false)
        keyClick(Qt.Key_Return)
        compare(draft.text, "")
        compare(desk.questions, asked + 1)
        const turns = TreeWalk.named(panel, "turn").map(label => label.text)
        compare(turns.length, 4)
        compare(turns[2], "Ok")
    }

    // A check that starts closes the panel, also while an answer is on its way.
    function test_closedWhileAnAnswerIsAwaited() {
        const holders = desk.modelHolders
        const asked = desk.questions
        const panel = createTemporaryObject(panelComponent, testCase, {startAtHelpers: true})
        desk.holdAnswers(true)
        mouseClick(child(panel, "localOption"))
        verify(child(panel, "thinking").visible)
        compare(desk.modelHolders, holders + 1)
        panel.destroy()
        wait(10)
        desk.releaseAnswers()
        // The question ends once its answer arrives, though nothing is left to show it.
        tryCompare(desk, "modelHolders", holders)
        compare(desk.questions, asked + 1)
        desk.holdAnswers(false)
    }

    function test_whatIsSaidIsPlainText() {
        const answer = "Press <b>OK</b> & look at <img src=\"http://192.0.2.1/x.png\">"
        desk.answer(answer)
        const panel = open(true)
        mouseClick(child(panel, "localOption"))
        keyClick("<"); keyClick("i"); keyClick(">")
        keyClick(Qt.Key_Return)
        const turns = TreeWalk.named(panel, "turn")
        compare(turns.map(turn => turn.text).slice(1), [answer, "<i>", answer])
        for (const turn of turns)
            compare(turn.textFormat, Text.PlainText)
    }

    // Every text a face shows of its own, character for character.
    function shownTexts(item) {
        let found = []
        for (const property of ["text", "placeholderText"])
            if (typeof item[property] === "string" && item[property] !== "" && item.visible)
                found.push(item[property])
        const children = item.children || []
        for (let i = 0; i < children.length; ++i)
            found = found.concat(shownTexts(children[i]))
        return found
    }
    function test_eachFaceSaysItsOwnWords_data() {
        return [
            { tag: "a thing to try", startAtHelpers: false, converse: false,
              texts: ["Step 1 of 8", "That worked", "That didn't help", "Skip these and ask for help"] },
            { tag: "the end of the list", startAtHelpers: true, converse: false,
              texts: ["The assistant that stays on this computer",
                      "Free, and nothing you type leaves this computer. Nothing to download.",
                      "The assistant that goes online",
                      "Better at unusual problems. What you type is sent to our service to answer.",
                      "Still stuck? Send this for help.",
                      "What Tonerwise found is attached automatically, so you don't have to describe any of it — and you don't need to understand it either. It opens as an email you can read before it goes anywhere, and the reply comes back to you.",
                      "Anything you want to add — what you were trying to print, what happened. Optional.",
                      "Send for help", "Copy it instead", "Start the list again"] },
            { tag: "a conversation, thinking", startAtHelpers: true, converse: true,
              texts: ["Thinking…", "Type your answer…", "Send",
                      "This is happening on your computer. Nothing you type is sent anywhere.",
                      "Back to the list"] },
        ]
    }
    function test_eachFaceSaysItsOwnWords(data) {
        const panel = open(data.startAtHelpers)
        if (data.converse) {
            desk.holdAnswers(true)
            mouseClick(child(panel, "localOption"))
        }
        const shown = shownTexts(panel)
        for (const text of data.texts)
            verify(shown.includes(text), text)
        if (!data.startAtHelpers)
            compare(child(panel, "stepText").font.capitalization, Font.AllUppercase) // STEP 1 OF 8
        desk.releaseAnswers()
    }

    function test_everyControlIsNamedAndInReadingOrder_data() {
        return [
            { tag: "a thing to try", startAtHelpers: false, converse: false,
              names: ["That worked", "That didn't help", "Skip these and ask for help"] },
            { tag: "the end of the list", startAtHelpers: true, converse: false,
              names: ["The assistant that stays on this computer", "The assistant that goes online",
                      "Anything you want to add", "Send for help", "Copy it instead",
                      "Start the list again"] },
            { tag: "a conversation", startAtHelpers: true, converse: true,
              names: ["Your answer", "Send", "Back to the list"] },
        ]
    }
    function test_everyControlIsNamedAndInReadingOrder(data) {
        const panel = open(data.startAtHelpers)
        if (data.converse) {
            mouseClick(child(panel, "localOption"))
            keyClick("O")
        }
        // The face puts the focus on its first control.
        const first = testCase.Window.activeFocusItem
        verify(inside(first, panel))
        const names = []
        let item = first
        do {
            names.push(item.Accessible.name)
            item = item.nextItemInFocusChain(true)
        } while (item !== first && inside(item, panel) && names.length < 20)
        compare(names, data.names)
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
