import QtQuick
import QtTest
import Tonerwise.Window
import "../../../tests/support/TreeWalk.js" as TreeWalk

TestCase {
    id: testCase
    name: "OnDeviceConversation"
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

    function child(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }
    function turns(panel) {
        return TreeWalk.named(panel, "turn").map(item => item.text)
    }

    function test_theAssistantOnThisComputerAnswers() {
        const panel = createTemporaryObject(panelComponent, testCase, {startAtHelpers: true})
        const option = child(panel, "localOption")
        // The server is asked without holding up the window: at first, the
        // option is not ready to be pressed.
        verify(!option.enabled)
        compare(child(option, "subtitle").text, "Seeing whether it's ready…")
        verify(child(panel, "cloudOption").activeFocus)
        tryVerify(() => option.enabled)
        // Ready, it is the option the keyboard is on.
        verify(option.activeFocus)
        compare(option.Accessible.name, "The assistant that stays on this computer")
        compare(child(option, "subtitle").text,
                "Free, and nothing you type leaves this computer. Nothing to download.")

        mouseClick(option)
        compare(child(panel, "conversationNote").text,
                "This is happening on your computer. Nothing you type is sent anywhere.")
        tryVerify(() => turns(panel).length === 2)
        verify(!child(panel, "thinking").visible)
        compare(turns(panel)[1], "Is the printer's light on?")

        verify(child(panel, "draft").activeFocus)
        for (const key of "Yes")
            keyClick(key)
        keyClick(Qt.Key_Return)
        tryVerify(() => turns(panel).length === 4)
        compare(turns(panel).slice(2), ["Yes", "Then press its Cancel button once."])
        compare(child(panel, "problem").visible, false)

        // The scene graph lets go of the icons' textures on its next frame;
        // without one before the end, a sanitized run reports them as leaked.
        panel.destroy()
        waitForRendering(testCase)
    }
}
