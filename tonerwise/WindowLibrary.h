// The window lives in a library of its own, opened only when the window
// starts: the headless modes never load the window toolkit.
#pragma once

namespace tonerwise::WindowLibrary {

// Opens the library beside the executable and runs the window application;
// returns its exit status. A library that cannot be opened is one line on
// standard error and status 1.
int run(int argc, char** argv);

} // namespace tonerwise::WindowLibrary
