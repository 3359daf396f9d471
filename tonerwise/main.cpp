#include "LiveLibrary.h"
#include "WindowLibrary.h"
#include "catalogue/Catalogue.h"
#include "cli/CommandLineMode.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Every text after this is in the user's language, the window's too.
    tonerwise::Catalogue::useUsersLanguage(tonerwise::Catalogue::folderBesideExecutable());
    // The mode is chosen before anything else starts: the headless modes never
    // bring up the window toolkit, and only the live ones the print service's
    // and the network's libraries.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (tonerwise::CommandLineMode::run(arguments, tonerwise::LiveLibrary::run))
        return 0;
    return tonerwise::WindowLibrary::run(argc, argv);
}
