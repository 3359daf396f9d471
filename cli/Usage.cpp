#include "Usage.h"

#include "catalogue/Catalogue.h"

namespace tonerwise::Usage {

std::string_view help() {
    // TRANSLATORS: --help; the options and "tonerwise" stay as they are, and
    // the descriptions keep to their column.
    return Catalogue::tr(
        "usage: tonerwise [--check | --dump [--offline] | --replay FILE | --help | --version]\n"
        "\n"
        "Without an option, Tonerwise opens its window and looks at your printer.\n"
        "\n"
        "  --check             look at this computer's printers and print the diagnosis\n"
        "  --dump [--offline]  write what it saw as a JSON recording\n"
        "                      (--offline: without looking on the network)\n"
        "  --replay FILE       print the diagnosis of a recording\n"
        "  --help              show this text\n"
        "  --version           show the version\n"
        "\n"
        "The manual: man tonerwise");
}

std::string_view version() {
    // The two literals are joined while compiling, so TONERWISE_VERSION must be defined as a
    // quoted string; a bare number or word would not build.
    return "tonerwise " TONERWISE_VERSION;
}

} // namespace tonerwise::Usage
