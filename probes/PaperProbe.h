// The paper this computer is set to use: what libpaper's /etc/papersize
// names, else the paper of the user's locale.
#pragma once

#include <string>
#include <string_view>

namespace tonerwise::PaperProbe {

inline constexpr std::string_view papersizeFile = "/etc/papersize";

// "iso_a4_210x297mm" or "na_letter_8.5x11in"; empty when the file names
// another size, or names none and the locale (LC_ALL, LC_PAPER, LANG, as the
// C library reads them) is not set, is C or POSIX, is not installed or has
// neither paper.
std::string systemPaper(std::string_view papersize = papersizeFile);

} // namespace tonerwise::PaperProbe
