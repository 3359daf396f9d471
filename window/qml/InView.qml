pragma Singleton
import QtQuick

// Asks the window's scrolling view to bring a part into sight. The parts that
// open or change say what is to be seen; the view alone knows how to scroll.
QtObject {
    // `fromTop`: scroll so the item's first line is at the top of the view
    // (as far as the content goes), as for a panel that opens; otherwise
    // scroll as little as shows all of it.
    signal requested(Item item, bool fromTop)

    function show(item) { requested(item, false) }
    function showFromTop(item) { requested(item, true) }
}
