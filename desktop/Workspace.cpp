#include "Workspace.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace tonerwise::Workspace {

namespace {
Opener& replacement() {
    static Opener opener;
    return opener;
}
} // namespace

bool open(const std::string& address) {
    if (const auto& opener = replacement())
        return opener(address);
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

void setOpener(Opener opener) {
    replacement() = std::move(opener);
}

} // namespace tonerwise::Workspace
