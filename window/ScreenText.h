// The screen's texts that depend on what is shown.
#pragma once

#include "rules/Diagnosis.h"
#include "rules/Fix.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tonerwise::ScreenText {

// The title over the findings that do not stop printing; `blocked` when a
// finding that does is shown above them.
QString sectionTitle(std::size_t count, bool blocked);

// The footer's second button: it offers things to try when printing works.
QString secondFooterLabel(const Diagnosis* onScreen);

// The question asked before a fix that throws something away; empty with none.
QString confirmTitle(const std::optional<Fix>& pending);

// What the button of `refused` says when this account may not make that fix:
// one whole sentence for each kind of fix.
QString refused(const Fix& refused);

// What the button of a fix says when this account may not make it, and no
// password question could help: only a print tool can make that change.
QString refusedWithoutQuestion();

// What the button of a fix says when the user closed the question for an
// administrator's password.
QString unchanged();

// What the button of a fix that failed says, with the runner's reason.
QString failed(const std::string& reason);

// A supply's level as the user reads it; "—" when it is not known.
QString levelText(std::optional<std::int64_t> level);

} // namespace tonerwise::ScreenText
