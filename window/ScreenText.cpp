#include "ScreenText.h"

#include "ScreenData.h"

#include <QCoreApplication>

namespace tonerwise::ScreenText {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("DiagnosisView", text);
}

} // namespace

QString sectionTitle(std::size_t count, bool blocked) {
    if (!blocked)
        return tr("Not stopping you printing, but worth knowing");
    return count == 1 ? tr("One other thing I noticed") : tr("Other things I noticed");
}

QString secondFooterLabel(const Diagnosis* onScreen) {
    return onScreen && onScreen->status().canPrint ? tr("Things to try anyway")
                                                   : tr("It still won't print");
}

QString confirmTitle(const std::optional<Fix>& pending) {
    if (!pending)
        return {};
    if (pending->is<Fix::CancelJobs>())
        return tr("Throw away everything waiting to print?");
    if (const auto* remove = pending->as<Fix::DeleteQueue>())
        return tr("Delete the duplicate listing for \u201c%1\u201d?")
            .arg(ScreenData::fromData(remove->displayName));
    return ScreenData::fromData(pending->label());
}

QString levelText(std::optional<std::int64_t> level) {
    if (!level || *level < 0)
        return QStringLiteral("\u2014");
    return QStringLiteral("%1%").arg(*level);
}

} // namespace tonerwise::ScreenText
