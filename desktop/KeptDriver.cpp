/*
 * Keeps and reads back copies of driver text. Keeping makes the folder, closes it to other users,
 * picks a file name nobody has taken yet and writes the copy in one step; a failure to make the
 * folder or write the file comes back as a reason instead of a path.
 */
#include "KeptDriver.h"

#include "probes/PrinterAnswer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace tonerwise::KeptDriver {

namespace {

// Leaves room for the time, a number and ".ppd" within the 255 bytes file systems commonly allow a
// name.
constexpr std::size_t longestName = 100;

// Works byte by byte, so a two-byte UTF-8 letter becomes two underscores; a leading "-" becomes
// one as well: "-a b" gives "_a_b".
std::string fileNamePart(const std::string& queue) {
    std::string part;
    for (char c : queue) {
        if (part.size() == longestName)
            break;
        // std::isalnum is undefined for negative values, which a plain char can hold.
        auto byte = static_cast<unsigned char>(c);
        bool plain = (byte < 0x80 && std::isalnum(byte)) || c == '_' || (c == '-' && !part.empty());
        part += plain ? c : '_';
    }
    return part.empty() ? "printer" : part;
}

} // namespace

std::optional<std::string> read(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > qint64(PrinterAnswer::largestDriverFile))
        return std::nullopt;
    // Reading one byte past the limit shows a file that has grown since its size was checked.
    QByteArray text = file.read(qint64(PrinterAnswer::largestDriverFile) + 1);
    if (text.size() > qint64(PrinterAnswer::largestDriverFile))
        return std::nullopt;
    return text.toStdString();
}

std::string folder() {
    return (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/tonerwise/printer-software"))
        .toStdString();
}

Outcome keep(const std::string& queue, const std::string& text) {
    const QString where = QString::fromStdString(folder());
    if (!QDir().mkpath(where))
        return Unkept{"Couldn't make the folder " + where.toStdString()};
    QFile::setPermissions(where, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString stem = where + QLatin1Char('/') + QString::fromStdString(fileNamePart(queue)) +
                         QLatin1Char('-') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = stem + QStringLiteral(".ppd");
    // A second copy of the same queue within one second gets "-2", the next "-3", so no earlier
    // copy is replaced.
    for (int number = 2; QFile::exists(path); ++number)
        path = stem + QStringLiteral("-%1.ppd").arg(number);
    // QSaveFile puts the file in place only at commit, so a failed write leaves no half copy under
    // this name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) || !file.commit())
        return Unkept{"Couldn't write " + path.toStdString() + ": " +
                      file.errorString().toStdString()};
    return Kept{path.toStdString()};
}

} // namespace tonerwise::KeptDriver
