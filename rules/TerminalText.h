// Text from data made safe to write to a terminal.
#pragma once

#include <string>
#include <string_view>

namespace tonerwise::TerminalText {

// Every C0 and C1 control character but the line feed shown as U+FFFD, so
// that a name cannot move the cursor, recolour or rewrite the screen. C1 is
// taken both as UTF-8 (U+0080 to U+009F) and as single bytes outside any
// UTF-8 sequence (0x80 to 0x9F), which terminals in an 8-bit mode obey. All
// other bytes, even those that are not UTF-8, stay as they are.
std::string shown(std::string_view text);

// The same, the line feed too: one line of data (a name, a model, a message)
// never writes a line of its own, in the terminal or in the window.
std::string onOneLine(std::string_view text);

} // namespace tonerwise::TerminalText
