// Qt's translations (qsTr in QML, tr() and translate() in C++) answered from
// the program's one gettext catalogue, by the English text alone.
#pragma once

#include <QTranslator>

namespace tonerwise {

class CatalogueTranslator : public QTranslator {
  public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }

    // Installs one for the application, once.
    static void install();
};

} // namespace tonerwise
