/*
 * Finds out whether the active firewall lets multicast DNS in, so that printers can be discovered.
 * read() asks firewalld over the system bus and turns to ufw's files only when that gives nothing.
 * The bus work runs on a thread that can be left behind, because several calls, each with its own
 * timeout, may together outlast the deadline. Bus::call turns its failures into none and leaves
 * the decoding to a reader such as text or truth, so askFirewalld can compare answers without
 * handling errors.
 */
#include "FirewallProbe.h"

#include "Abandonable.h"

#include <dbus/dbus.h>
#include <fstream>
#include <memory>
#include <sstream>

namespace tonerwise::FirewallProbe {

namespace {

constexpr const char* service = "org.fedoraproject.FirewallD1";
constexpr const char* path = "/org/fedoraproject/FirewallD1";
constexpr const char* zoneInterface = "org.fedoraproject.FirewallD1.zone";
constexpr const char* mdnsPort = "5353";

// A private connection has to be closed by its owner before the last reference goes; unref alone
// is not enough.
struct ConnectionEnd {
    void operator()(DBusConnection* connection) const {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionEnd>;

struct MessageEnd {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageEnd>;

class Bus {
  public:
    // The error text is dropped: a failed connection shows only as a null pointer, so connected()
    // must be checked before the other methods are used.
    Bus() {
        DBusError error;
        dbus_error_init(&error);
        // A private connection: nothing of it is shared with other users of
        // libdbus in this process (Avahi's client), and it is closed here.
        connection_.reset(dbus_bus_get_private(DBUS_BUS_SYSTEM, &error));
        dbus_error_free(&error);
        // libdbus by default ends the whole process when a bus connection like this one is lost.
        if (connection_)
            dbus_connection_set_exit_on_disconnect(connection_.get(), false);
    }

    bool connected() const { return connection_ != nullptr; }

    // Whether firewalld holds its name, without starting it.
    bool hasOwner(const char* name) {
        DBusError error;
        dbus_error_init(&error);
        // An error also gives false, so a bus that can't tell counts as firewalld not running.
        bool owned = dbus_bus_name_has_owner(connection_.get(), name, &error);
        dbus_error_free(&error);
        return owned;
    }

    // A call with string arguments whose answer is one value of the type.
    template <class Read>
    auto call(const char* interface, const char* method, std::vector<std::string> arguments,
              Read read) -> decltype(read(std::declval<DBusMessageIter&>())) {
        Message message(dbus_message_new_method_call(service, path, interface, method));
        if (!message)
            return std::nullopt;
        for (const std::string& argument : arguments) {
            // libdbus wants the address of a char pointer, so the text needs a variable of its
            // own. The bytes are copied into the message.
            const char* text = argument.c_str();
            dbus_message_append_args(message.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
        }
        DBusError error;
        dbus_error_init(&error);
        Message reply(dbus_connection_send_with_reply_and_block(connection_.get(), message.get(),
                                                                int(busLimit.count()), &error));
        dbus_error_free(&error);
        DBusMessageIter values;
        // An error answer or a timeout leaves the reply null; a reply without values makes the
        // init call false. Both end as none.
        if (!reply || !dbus_message_iter_init(reply.get(), &values))
            return std::nullopt;
        // The reply is released on return, so a reader must hand back copies and no pointers into
        // the message.
        return read(values);
    }

  private:
    Connection connection_;
};

std::optional<std::string> text(DBusMessageIter& value) {
    if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_STRING)
        return std::nullopt;
    const char* found = nullptr;
    dbus_message_iter_get_basic(&value, &found);
    return std::string(found ? found : "");
}

std::optional<bool> truth(DBusMessageIter& value) {
    if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN)
        return std::nullopt;
    // libdbus writes a four-byte dbus_bool_t, which would overrun a plain bool.
    dbus_bool_t found = false;
    dbus_message_iter_get_basic(&value, &found);
    return found != 0;
}

// A property's answer is a variant around the value.
std::optional<std::string> textInVariant(DBusMessageIter& value) {
    if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_VARIANT)
        return std::nullopt;
    DBusMessageIter inner;
    dbus_message_iter_recurse(&value, &inner);
    return text(inner);
}

// A zone whose target is ACCEPT lets everything in; "default" and the others
// leave it to the zone's services and ports.
std::optional<std::string> targetOf(Bus& bus, const std::string& zone) {
    return bus.call(zoneInterface, "getZoneSettings2", {zone},
                    [](DBusMessageIter& settings) -> std::optional<std::string> {
                        if (dbus_message_iter_get_arg_type(&settings) != DBUS_TYPE_ARRAY)
                            return std::nullopt;
                        DBusMessageIter entries;
                        dbus_message_iter_recurse(&settings, &entries);
                        // The settings are a dictionary from names to variants. Past the last
                        // entry the type is no longer DICT_ENTRY, which ends the loop.
                        for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY;
                             dbus_message_iter_next(&entries)) {
                            DBusMessageIter entry;
                            dbus_message_iter_recurse(&entries, &entry);
                            if (text(entry) != "target")
                                continue;
                            // Reading the key doesn't move the iterator; this step takes it to the
                            // value.
                            dbus_message_iter_next(&entry);
                            return textInVariant(entry);
                        }
                        return std::nullopt;
                    });
}

std::optional<Firewall> askFirewalld(const std::optional<std::string>& interface) {
    Bus bus;
    // The owner check comes before any call, since a call to a name nobody holds can make the bus
    // start the service.
    if (!bus.connected() || !bus.hasOwner(service))
        return std::nullopt;
    auto state = bus.call(DBUS_INTERFACE_PROPERTIES, "Get", {service, "state"}, textInVariant);
    // None differs from "RUNNING" too, so a failed call also ends here and leaves the question to
    // ufw.
    if (state != "RUNNING")
        return std::nullopt;
    std::optional<std::string> zone;
    if (interface)
        zone = bus.call(zoneInterface, "getZoneOfInterface", {*interface}, text);
    // An interface in no zone of its own is in the default zone.
    if (!zone || zone->empty())
        zone = bus.call(service, "getDefaultZone", {}, text);
    if (!zone || zone->empty())
        return std::nullopt;
    // Comparing with true makes a failed query count as no. The questions stop at the first yes,
    // so the zone's target is fetched only when neither the service nor the port is allowed.
    bool allows = bus.call(zoneInterface, "queryService", {*zone, "mdns"}, truth) == true ||
                  bus.call(zoneInterface, "queryPort", {*zone, mdnsPort, "udp"}, truth) == true ||
                  targetOf(bus, *zone) == "ACCEPT";
    return Firewall{.kind = FirewallKind::firewalld, .allowsDiscovery = allows, .zone = *zone};
}

// The lines of a small settings file; none past a size no such file reaches.
std::vector<std::string> linesOf(const std::filesystem::path& file) {
    constexpr std::size_t most = 1 << 20;
    std::ifstream in(file);
    std::vector<std::string> lines;
    // Counts each line and its newline. A file that can't be opened gives no lines, the same as an
    // empty one.
    std::size_t read = 0;
    for (std::string line; read < most && std::getline(in, line); read += line.size() + 1)
        lines.push_back(line);
    return lines;
}

// NAME=value or NAME="value", as ufw's shell-style files write them.
std::optional<std::string> setting(const std::filesystem::path& file, std::string_view name) {
    std::optional<std::string> found;
    for (std::string line : linesOf(file)) {
        auto start = line.find_first_not_of(" \t");
        // The name must come first on the line with "=" right behind it, so "#ENABLED=yes" and
        // "ENABLED = yes" are both passed over. The size check keeps the index that follows inside
        // the line.
        if (start == std::string::npos || line.compare(start, name.size(), name) != 0 ||
            line.size() <= start + name.size() || line[start + name.size()] != '=')
            continue;
        std::string value = line.substr(start + name.size() + 1);
        // A value of blanks alone finds nothing, and npos + 1 wraps to 0, which leaves it empty.
        value = value.substr(0, value.find_last_not_of(" \t\r") + 1);
        // The size check keeps a lone quote mark from being taken for both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        found = value; // the last one counts, as the shell reads it
    }
    return found;
}

// An iptables-restore line that accepts UDP to port 5353 on input; ufw's
// own before.rules has one for multicast DNS unless it was taken out.
bool acceptsMdns(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> all;
    for (std::string word; words >> word;)
        all.push_back(word);
    auto followedBy = [&](std::string_view flag, std::string_view value) {
        for (std::size_t i = 0; i + 1 < all.size(); ++i)
            if (all[i] == flag && all[i + 1] == value)
                return true;
        return false;
    };
    // "-A ufw-before-input -p udp --dport 5353 -j ACCEPT" passes. The flag pairs may stand in any
    // order with other words between them, but "-A" must be the first word, which rules out
    // commented lines.
    return !all.empty() && all[0] == "-A" && all.size() > 1 &&
           all[1].find("input") != std::string::npos && followedBy("-p", "udp") &&
           followedBy("--dport", mdnsPort) && followedBy("-j", "ACCEPT");
}

} // namespace

std::optional<Firewall> firewalld(const std::optional<std::string>& interface) {
    auto deadline = std::chrono::steady_clock::now() + busLimit;
    // The interface is captured by value because the work may outlive this call.
    auto answer = Abandonable::run([interface] { return askFirewalld(interface); }, deadline);
    return answer ? *answer : std::nullopt;
}

std::optional<Firewall> ufw(const UfwFiles& files) {
    // A missing file or setting gives none, which is not "yes" either, so ufw then counts as not
    // in use.
    if (setting(files.conf, "ENABLED") != "yes")
        return std::nullopt;
    bool allows = setting(files.defaults, "DEFAULT_INPUT_POLICY") == "ACCEPT";
    // An ACCEPT policy or one accepting line in any of the files is enough.
    for (const auto& file : files.rules)
        for (const std::string& line : linesOf(file))
            allows = allows || acceptsMdns(line);
    return Firewall{.kind = FirewallKind::ufw, .allowsDiscovery = allows};
}

std::optional<Firewall> read(const std::optional<std::string>& interface, const UfwFiles& files) {
    if (auto found = firewalld(interface))
        return found;
    return ufw(files);
}

} // namespace tonerwise::FirewallProbe
