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
