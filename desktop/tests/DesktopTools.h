// Stand-ins for the desktop's tools (xdg-mime, xdg-open), first on PATH while
// they live.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <ostream>
#include <string>
#include <vector>

namespace tonerwise::testing {

class DesktopTools {
  public:
    // `alone`: PATH is the stand-ins' folder only, so a tool not put there
    // is missing altogether.
    explicit DesktopTools(bool alone = false) : path_(qgetenv("PATH")) {
        qputenv("PATH", folder_.path().toUtf8() + (alone ? "" : ":" + path_));
    }
    ~DesktopTools() { qputenv("PATH", path_); }
    DesktopTools(const DesktopTools&) = delete;
    DesktopTools& operator=(const DesktopTools&) = delete;

    void put(const QString& name, const QByteArray& script) const {
        QFile tool(folder_.filePath(name));
        tool.open(QIODevice::WriteOnly);
        tool.write("#!/bin/sh\n" + script);
        tool.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }

    // A file in the stand-ins' folder, e.g. for a script to write to.
    QString file(const QString& name) const { return folder_.filePath(name); }

  private:
    QTemporaryDir folder_;
    QByteArray path_;
};

// How a stand-in for xdg-open ends.
enum class OpenerEnd { opens, exits3, exits4, neverReturns };

inline const std::vector<OpenerEnd> everyOpenerEnd{OpenerEnd::opens, OpenerEnd::exits3,
                                                   OpenerEnd::exits4, OpenerEnd::neverReturns};

inline std::string name(OpenerEnd end) {
    switch (end) {
    case OpenerEnd::opens:
        return "Opens";
    case OpenerEnd::exits3:
        return "Exits3";
    case OpenerEnd::exits4:
        return "Exits4";
    case OpenerEnd::neverReturns:
        break;
    }
    return "NeverReturns";
}

inline void PrintTo(OpenerEnd end, std::ostream* out) {
    *out << name(end);
}

// Puts the stand-in for xdg-open among `tools`. One that opens writes the
// address it was given to the file "opened"; 3 and 4 are xdg-open's own
// statuses for no program for the address and a program that failed; one
// that never returns is ended at the time limit, and with the test should it
// crash first.
inline void putOpener(const DesktopTools& tools, OpenerEnd end) {
    switch (end) {
    case OpenerEnd::opens:
        tools.put("xdg-open", "printf '%s' \"$1\" > '" + tools.file("opened").toUtf8() + "'\n");
        return;
    case OpenerEnd::exits3:
        tools.put("xdg-open", "exit 3\n");
        return;
    case OpenerEnd::exits4:
        tools.put("xdg-open", "exit 4\n");
        return;
    case OpenerEnd::neverReturns:
        tools.put("xdg-open", "exec /usr/bin/setpriv --pdeathsig KILL /usr/bin/sleep 600\n");
        return;
    }
}

// What the stand-in that opens was given; empty when it was not started.
inline std::string openedBy(const DesktopTools& tools) {
    QFile opened(tools.file("opened"));
    return opened.open(QIODevice::ReadOnly) ? opened.readAll().toStdString() : std::string();
}

} // namespace tonerwise::testing
