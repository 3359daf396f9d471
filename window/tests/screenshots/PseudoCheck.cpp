/*
 * Finds texts in a window's item tree that are neither bracketed nor known data, and texts that
 * don't fit their box or the window's width. The visible items are gathered first, then each
 * displayed text gets both tests, so one text can yield two entries. The caller supplies the known
 * data and can fill it from the strings of a recording.
 */
#include "PseudoCheck.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <functional>

namespace tonerwise::PseudoCheck {

namespace {

void visible(QQuickItem* item, std::vector<QQuickItem*>& found) {
    for (auto* child : item->childItems()) {
        // Skipping drops the whole subtree: children of a transparent item still report their own
        // opacity, so they would pass this test themselves.
        if (!child->isVisible() || child->opacity() == 0)
            continue;
        found.push_back(child);
        visible(child, found);
    }
}

// The item itself counts as well as its ancestors; a null item is inside nothing.
bool inside(QQuickItem* item, const char* objectName) {
    for (; item; item = item->parentItem())
        if (item->objectName() == QLatin1String(objectName))
            return true;
    return false;
}

bool isInput(QQuickItem* item) {
    return item->inherits("QQuickTextInput") ||
           (item->inherits("QQuickTextEdit") && !item->property("readOnly").toBool());
}

// Data, or made of data line by line: the raw facts are one text a line.
bool isData(const QString& text, const QSet<QString>& data) {
    if (data.contains(text))
        return true;
    bool letters = false;
    for (QChar c : text)
        letters = letters || c.isLetter();
    if (!letters)
        return true;
    // A single line ends the recursion here. With "Office" in the set, "Office\n42 %" passes: the
    // first line is known and the second has no letters.
    const auto lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return false;
    for (const auto& line : lines)
        if (!isData(line.trimmed(), data))
            return false;
    return true;
}

} // namespace

QStringList problems(QQuickWindow& window, const QSet<QString>& data) {
    std::vector<QQuickItem*> items;
    visible(window.contentItem(), items);
    QStringList found;
    for (auto* item : items) {
        if (!item->inherits("QQuickText") && !item->inherits("QQuickTextEdit"))
            continue;
        const auto text = item->property("text").toString();
        if (text.trimmed().isEmpty() || isInput(item))
            continue;
        // A conversation's turns are the user's words and the assistant's.
        const bool ours = !inside(item, "turn") && !isData(text, data);
        const auto trimmed = text.trimmed();
        if (ours && !(trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))))
            found << QStringLiteral("not from the catalogue: %1").arg(text);
        const double width = item->property("contentWidth").toDouble();
        const double height = item->property("contentHeight").toDouble();
        const auto where = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // One pixel of slack absorbs rounding: 120.6 in a width of 120 passes, 121.5 doesn't. A
        // type without a "truncated" property reads as false. Scene position is tested only
        // sideways, so text below the fold isn't reported.
        if (item->property("truncated").toBool() || width > item->width() + 1 ||
            height > item->height() + 1 || where.left() < -1 || where.right() > window.width() + 1)
            found << QStringLiteral("clipped: %1 (%2 × %3 in %4 × %5 at %6)")
                         .arg(text)
                         .arg(width)
                         .arg(height)
                         .arg(item->width())
                         .arg(item->height())
                         .arg(where.left());
    }
    return found;
}

QSet<QString> recordingTexts(const QString& path) {
    QFile file(path);
    QSet<QString> texts;
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    // Recursion needs a named std::function, since a lambda can't call itself by its auto name.
    // Object keys aren't collected, only values.
    std::function<void(const QJsonValue&)> collect = [&](const QJsonValue& value) {
        if (value.isString())
            texts.insert(value.toString());
        else if (value.isArray())
            for (const auto& each : value.toArray())
                collect(each);
        else if (value.isObject())
            for (const auto& each : value.toObject())
                collect(each);
    };
    auto document = QJsonDocument::fromJson(file.readAll());
    // Malformed JSON gives a null document, whose object is empty, so the set stays empty.
    collect(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
    return texts;
}

} // namespace tonerwise::PseudoCheck
