#include "CatalogueTranslator.h"

#include "catalogue/Catalogue.h"

#include <QCoreApplication>
#include <cstring>

namespace tonerwise {

QString CatalogueTranslator::translate(const char*, const char* sourceText, const char*,
                                       int) const {
    if (!sourceText || !*sourceText)
        return {};
    const char* translated = Catalogue::tr(sourceText);
    // A null string tells Qt to keep looking, and then to use the source.
    if (translated == sourceText || std::strcmp(translated, sourceText) == 0)
        return {};
    return QString::fromUtf8(translated);
}

// Qt asks its translator for this to learn which way the language is
// written: "LTR", or "RTL" for a language written right to left, and the
// window mirrors.
// TRANSLATORS: not shown: "LTR" for a language written left to right, "RTL"
// for one written right to left.
[[maybe_unused]] constexpr const char* layoutDirection = Catalogue::mark("QT_LAYOUT_DIRECTION");

void CatalogueTranslator::install() {
    auto* application = QCoreApplication::instance();
    const auto name = QStringLiteral("tonerwise-catalogue");
    if (!application || application->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* translator = new CatalogueTranslator(application);
    translator->setObjectName(name);
    QCoreApplication::installTranslator(translator);
}

} // namespace tonerwise
