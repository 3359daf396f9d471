/*
 * Builds the service's configuration from a JSON file and the command line, or gives an Exit with
 * a code and a text to show. A single table, settings(), describes the settings for both sources:
 * command-line values are first turned into JSON, so that apply() checks and stores them just as
 * it does those of the file. The file is read first and the command line after it, so the latter
 * wins. Only the merged result goes through problemWith(), which checks ranges and settings that
 * depend on each other.
 */
#include "ServiceConfig.h"

#include "ServiceVersion.h"

#include <QCommandLineParser>
#include <QFile>
#include <QHostAddress>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace helperservice {

namespace {
using nlohmann::json;

// A configuration file is a few lines; anything much larger is not one.
constexpr qint64 maxConfigBytes = 64 * 1024;

// The JSON shape a setting must have. hasKind() checks it and fromCommandLine() produces it, so a
// new kind needs a case in both.
enum class Kind { text, wholeNumber, number, textList };

// One setting: its key in the file, its option on the command line.
struct Setting {
    const char* key;
    const char* option;
    Kind kind;
    // Stands for the value in the help text, as in "--port <port>".
    const char* valueName;
    const char* help;
    // Runs only after hasKind() has passed the value; the get<>() calls inside would throw on
    // another type.
    std::function<void(ServiceConfig&, const json&)> set;
};

QString textOf(const json& value) {
    return QString::fromStdString(value.get<std::string>());
}
// Rounds to whole milliseconds: 0.25 becomes 250 ms, and 0.0004 becomes 0, which problemWith()
// then refuses for the times that must be above zero.
std::chrono::milliseconds secondsOf(const json& value) {
    return std::chrono::milliseconds(std::llround(value.get<double>() * 1000));
}

// Built once, at the first call, and shared by the file reader, the option parser and the help
// text. The figures in brackets are plain text, so they have to be changed by hand along with the
// defaults they describe.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> all{
        {"listen", "listen", Kind::text, "address", "The address to listen on (127.0.0.1).",
         [](auto& c, auto& v) { c.listenAddress = textOf(v); }},
        {"port", "port", Kind::wholeNumber, "port", "The port to listen on (8470).",
         [](auto& c, auto& v) { c.port = v.template get<int>(); }},
        {"upstream", "upstream", Kind::text, "url",
         "The language-model server's base address (http://127.0.0.1:11434/v1).",
         [](auto& c, auto& v) { c.upstream = QUrl(textOf(v), QUrl::StrictMode); }},
        {"model", "model", Kind::text, "name", "The model to ask (llama3.2).",
         [](auto& c, auto& v) { c.model = v.template get<std::string>(); }},
        {"apiKeyFile", "api-key-file", Kind::text, "file",
         "A file holding the language-model server's API key.",
         [](auto& c, auto& v) { c.apiKeyFile = textOf(v); }},
        {"tlsCertificate", "tls-certificate", Kind::text, "file",
         "A PEM certificate (chain) to serve HTTPS with.",
         [](auto& c, auto& v) { c.tlsCertificate = textOf(v); }},
        {"tlsKey", "tls-key", Kind::text, "file", "The PEM private key of that certificate.",
         [](auto& c, auto& v) { c.tlsKey = textOf(v); }},
        {"maxConcurrent", "max-concurrent", Kind::wholeNumber, "count",
         "Questions put to the language model at once (8).",
         [](auto& c, auto& v) { c.maxConcurrent = v.template get<int>(); }},
        {"maxWaiting", "max-waiting", Kind::wholeNumber, "count",
         "Requests that may wait for one of those places (64).",
         [](auto& c, auto& v) { c.maxWaiting = v.template get<int>(); }},
        {"queueWaitSeconds", "queue-wait", Kind::number, "seconds",
         "How long a request may wait for a place before it is turned away (5).",
         [](auto& c, auto& v) { c.queueWait = secondsOf(v); }},
        {"upstreamTimeoutSeconds", "upstream-timeout", Kind::number, "seconds",
         "Every answer comes within this time of its request, at most 25 (25).",
         [](auto& c, auto& v) { c.upstreamTimeout = secondsOf(v); }},
        {"idleSeconds", "idle", Kind::number, "seconds",
         "How long a connection may be quiet between requests before it is closed (60).",
         [](auto& c, auto& v) { c.idle = secondsOf(v); }},
        {"requestSeconds", "request-time", Kind::number, "seconds",
         "How long a request, header and body, may take to arrive (10).",
         [](auto& c, auto& v) { c.requestTime = secondsOf(v); }},
        {"maxConnections", "max-connections", Kind::wholeNumber, "count",
         "Connections open at once, at most the file limit allows (4096).",
         [](auto& c, auto& v) { c.maxConnections = v.template get<int>(); }},
        {"maxConnectionsPerClient", "max-connections-per-client", Kind::wholeNumber, "count",
         "Connections open at once from one address, 0 for no limit (32).",
         [](auto& c, auto& v) { c.maxConnectionsPerClient = v.template get<int>(); }},
        {"maxBufferedMiB", "max-buffered", Kind::wholeNumber, "MiB",
         "What all unfinished requests together may hold in memory (64).",
         [](auto& c, auto& v) { c.maxBufferedMiB = v.template get<int>(); }},
        {"ratePerMinute", "rate-per-minute", Kind::number, "count",
         "Requests a client may make per minute, 0 for no limit (30).",
         [](auto& c, auto& v) { c.ratePerMinute = v.template get<double>(); }},
        {"rateBurst", "rate-burst", Kind::wholeNumber, "count",
         "Requests a client may make at once before the rate applies (10).",
         [](auto& c, auto& v) { c.rateBurst = v.template get<int>(); }},
        {"trustedProxies", "trusted-proxy", Kind::textList, "address",
         "A load balancer or proxy whose X-Forwarded-For names the client (repeatable).",
         [](auto& c, auto& v) {
             // The list replaces what was there: if the file names two proxies and the command
             // line gives one --trusted-proxy, just that one remains.
             c.trustedProxies.clear();
             for (const auto& item : v)
                 c.trustedProxies << textOf(item);
         }},
    };
    return all;
}

bool hasKind(const json& value, Kind kind) {
    switch (kind) {
    case Kind::text:
        return value.is_string();
    // A number written as 8470.0 is a floating-point value in JSON and does not pass. The bounds
    // are those of the int that the setters read, so 3000000000 is refused too.
    case Kind::wholeNumber:
        return value.is_number_integer() && value.get<long long>() >= INT32_MIN &&
               value.get<long long>() <= INT32_MAX;
    case Kind::number:
        return value.is_number() && std::isfinite(value.get<double>());
    case Kind::textList:
        return value.is_array() &&
               std::all_of(value.begin(), value.end(), [](auto& v) { return v.is_string(); });
    }
    return false;
}

// Returns the error text, or nothing on success. `where` is the file's path or the option as
// typed, while the setting is named by its file key in both cases: "--max-waiting: maxWaiting has
// the wrong type".
std::optional<std::string> apply(ServiceConfig& config, const Setting& setting, const json& value,
                                 const std::string& where) {
    if (!hasKind(value, setting.kind))
        return where + ": " + setting.key + " has the wrong type";
    setting.set(config, value);
    return std::nullopt;
}

// A command-line value as the file would hold it; null when it is not one.
json fromCommandLine(const QStringList& values, Kind kind) {
    // Needs at least one value, which configure() ensures by skipping options that are not set.
    // When an option is repeated its last value counts, except for lists, which take them all.
    const auto& last = values.last();
    bool ok = false;
    switch (kind) {
    case Kind::text:
        return last.toStdString();
    case Kind::wholeNumber: {
        auto number = last.toInt(&ok);
        // Text such as "8x" becomes null, which no kind accepts, so apply() reports it as a wrong
        // type.
        return ok ? json(number) : json();
    }
    case Kind::number: {
        auto number = last.toDouble(&ok);
        return ok ? json(number) : json();
    }
    case Kind::textList: {
        auto list = json::array();
        for (const auto& value : values)
            list.push_back(value.toStdString());
        return list;
    }
    }
    return json();
}

// Stops at the first error, with the settings before it already stored in config; the caller must
// then drop the config, as configure() does.
std::optional<std::string> readFile(ServiceConfig& config, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path.toStdString() + ": " + file.errorString().toStdString();
    // One byte more than allowed is enough to tell that the file is too large: 65536 bytes pass,
    // 65537 do not, and a huge file is not read whole.
    auto text = file.read(maxConfigBytes + 1);
    if (text.size() > maxConfigBytes)
        return path.toStdString() + ": larger than a configuration file can be";
    // With exceptions turned off, a syntax error gives a discarded value, which is not an object
    // either, so the check below covers both cases.
    auto contents = json::parse(text.begin(), text.end(), nullptr, false);
    if (!contents.is_object())
        return path.toStdString() + ": not a JSON object";
    for (const auto& [key, value] : contents.items()) {
        auto setting = std::find_if(settings().begin(), settings().end(),
                                    [&](const Setting& s) { return key == s.key; });
        // Unknown keys are errors, so a misspelt setting is reported instead of silently leaving
        // the default in force.
        if (setting == settings().end())
            return path.toStdString() + ": unknown key " + key;
        if (auto error = apply(config, *setting, value, path.toStdString()))
            return error;
    }
    return std::nullopt;
}

// Looks at the values after both sources are merged, so the file may give the certificate and the
// command line its key. Returns the first problem found, or nothing.
std::optional<std::string> problemWith(const ServiceConfig& c) {
    // Only literal addresses parse here; a host name such as "localhost" gives a null address and
    // is refused.
    if (QHostAddress(c.listenAddress).isNull())
        return "listen is not an IP address: " + c.listenAddress.toStdString();
    if (c.port < 0 || c.port > 65535)
        return "port is not a port number";
    if (!c.upstream.isValid() ||
        (c.upstream.scheme() != "http" && c.upstream.scheme() != "https") ||
        c.upstream.host().isEmpty())
        return "upstream is not an http or https address";
    if (c.model.empty())
        return "model is empty";
    // Unequal means that just one of the two is set; both or neither is fine.
    if (c.tlsCertificate.isEmpty() != c.tlsKey.isEmpty())
        return "tlsCertificate and tlsKey go together";
    // Zero is allowed for maxWaiting, queueWait, ratePerMinute and maxConnectionsPerClient, but
    // not for the others. The upper bound on maxBufferedMiB comes to 64 GiB.
    if (c.maxConcurrent < 1 || c.maxWaiting < 0 || c.rateBurst < 1 || c.ratePerMinute < 0 ||
        c.queueWait.count() < 0 || c.idle.count() < 1 || c.requestTime.count() < 1 ||
        c.maxConnections < 1 || c.maxConnectionsPerClient < 0 || c.maxBufferedMiB < 1 ||
        c.maxBufferedMiB > 64 * 1024)
        return "a limit is out of range";
    // Compared after rounding to milliseconds: 25.0004 seconds has become 25000 ms and passes,
    // 25.001 does not.
    if (c.upstreamTimeout < std::chrono::milliseconds(1) ||
        c.upstreamTimeout > std::chrono::seconds(25))
        return "upstreamTimeoutSeconds must be above 0 and at most 25";
    for (const auto& proxy : c.trustedProxies)
        if (QHostAddress(proxy).isNull())
            return "trustedProxies holds something that is not an IP address: " +
                   proxy.toStdString();
    return std::nullopt;
}

} // namespace

// Takes the arguments without the program's name. Exit codes are 0 for help and version, 2 for a
// command line that cannot be read, and 1 for a bad file or a value out of range, wherever it came
// from: "--port 70000" is a valid int, so it fails only in problemWith(), with 1.
std::variant<ServiceConfig, Exit> configure(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Answers the online assistant of Tonerwise by asking a language-model server.");
    auto help = parser.addHelpOption();
    auto version = parser.addVersionOption();
    QCommandLineOption configFile(
        "config", "The configuration file (" + defaultConfigFile + ", if it exists).", "file");
    parser.addOption(configFile);
    for (const auto& setting : settings())
        parser.addOption(QCommandLineOption(setting.option, setting.help, setting.valueName));

    // parse() skips the first entry as the program's name, so one is put in front. Unlike
    // process(), it reports errors to the caller instead of ending the program.
    if (!parser.parse(QStringList{serviceName} + arguments))
        return Exit{2, parser.errorText().toStdString()};
    // Answered before the configuration file is touched, so help and version work even when that
    // file is broken.
    if (parser.isSet(help))
        return Exit{0, parser.helpText().toStdString()};
    if (parser.isSet(version))
        return Exit{0, std::string(serviceName) + " " + serviceVersion};
    if (!parser.positionalArguments().isEmpty())
        return Exit{2,
                    "unexpected argument: " + parser.positionalArguments().first().toStdString()};

    ServiceConfig config;
    auto path = parser.isSet(configFile) ? parser.value(configFile) : defaultConfigFile;
    // A file named with --config must exist, and readFile() reports it if not; the default file
    // may be missing.
    if (parser.isSet(configFile) || QFile::exists(path))
        if (auto error = readFile(config, path))
            return Exit{1, *error};
    // Must come after readFile(), or the file would override the command line. Options not given
    // are skipped, which keeps the file's value or the default.
    for (const auto& setting : settings()) {
        if (!parser.isSet(setting.option))
            continue;
        auto value = fromCommandLine(parser.values(setting.option), setting.kind);
        if (auto error = apply(config, setting, value, std::string("--") + setting.option))
            return Exit{2, *error};
    }
    if (auto problem = problemWith(config))
        return Exit{1, *problem};
    return config;
}

} // namespace helperservice
