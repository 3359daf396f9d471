// How a supply is drawn in its ink bar.
#pragma once

#include <QColor>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tonerwise::MarkerColour {

// The colour of a marker's colour text ("#FF8800", "f80", "##00FF00#"), a
// mid grey for near-black ones (black would vanish in the bar), or none when
// the text is not a colour: the screen then uses its secondary text colour.
std::optional<QColor> colour(std::string_view text);

// The filled part of a bar `track` wide. A level that is missing or not known
// fills as 0, and even an empty supply keeps a sliver visible.
double fillWidth(double track, std::optional<std::int64_t> level);

} // namespace tonerwise::MarkerColour
