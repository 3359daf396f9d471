// The paper a queue prints on by default against the paper this computer is
// set to use: only A4 and Letter are told apart, the two sizes a household is
// ever set up for by mistake.
#pragma once

#include "Finding.h"
#include "World.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonerwise::Rules {

enum class PaperSize { a4, letter };

// A4 or Letter for an IPP media name ("iso_a4_210x297mm", "na_letter_8.5x11in")
// or the short names the print service and libpaper also use ("A4",
// "letter"), letter case ignored; none for every other size.
std::optional<PaperSize> paperSize(std::string_view mediaName);

// The IPP media name lpadmin is given for the size.
std::string_view mediaName(PaperSize size);

namespace families {

// "wrong-paper": the default queue's paper is A4 and this computer's Letter,
// or the other way round.
std::vector<Finding> paper(const PrinterWorld& world);

} // namespace families

} // namespace tonerwise::Rules
