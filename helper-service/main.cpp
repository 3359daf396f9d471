// tonerwise-helper-service: the online assistant's service.
#include "HelperServer.h"
#include "ServiceConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <iostream>
#include <malloc.h>

namespace {

// The key is read once, kept in memory only and sent only to the upstream.
std::variant<QByteArray, std::string> apiKeyOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path.toStdString() + ": " + file.errorString().toStdString();
    // Trimming drops the newline that usually ends the file. A line break left inside would break
    // the Authorization header, so such a key is refused.
    auto key = file.read(16 * 1024).trimmed();
    if (key.isEmpty() || key.contains('\n') || key.contains('\r'))
        return path.toStdString() + ": not one line holding the key";
    return key;
}

} // namespace

int main(int argc, char** argv) {
    // Request buffers are large and short-lived. From this size on each is a
    // mapping of its own, given back whole when it is freed, so that memory
    // held by many unfinished requests goes with them; glibc would otherwise
    // raise the size after the first free and keep later ones in its heap.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    QCoreApplication application(argc, argv);
    auto arguments = application.arguments();
    arguments.removeFirst();
    auto configured = helperservice::configure(arguments);
    if (auto* exit = std::get_if<helperservice::Exit>(&configured)) {
        (exit->status == 0 ? std::cout : std::cerr)
            << exit->text << (exit->text.ends_with('\n') ? "" : "\n");
        return exit->status;
    }
    auto config = std::get<helperservice::ServiceConfig>(configured);
    std::optional<QByteArray> apiKey;
    if (!config.apiKeyFile.isEmpty()) {
        auto key = apiKeyOf(config.apiKeyFile);
        if (auto* error = std::get_if<std::string>(&key)) {
            std::cerr << *error << "\n";
            return 1;
        }
        apiKey = std::get<QByteArray>(key);
    }
    helperservice::HelperServer server(config, std::move(apiKey));
    auto started = server.start();
    if (auto* error = std::get_if<std::string>(&started)) {
        std::cerr << *error << "\n";
        return 1;
    }
    std::cout << "listening on " << config.listenAddress.toStdString() << ":"
              << std::get<quint16>(started) << std::endl;
    return application.exec();
}
