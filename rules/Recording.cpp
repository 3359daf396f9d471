/*
 * Turns a PrinterWorld into JSON text and reads such text back. Writing builds a tree of nlohmann
 * values from small encode functions, one for each kind of record, and dumps it in one go. Reading
 * parses with BoundedJson under a size and a depth limit, then walks the result through Object,
 * which pairs a JSON value with its key path so that a failure can say where it happened. The two
 * halves mirror each other: a key left out when writing is one the reader fills with the same
 * default, so a field added to one side needs its counterpart on the other.
 */
#include "Recording.h"

#include "BoundedJson.h"
#include "Overloaded.h"

#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace tonerwise::Recording {

using nlohmann::json;

namespace {

// ---- Writing

json encodeMarker(const Marker& marker) {
    json out = {{"name", marker.name}, {"colorHex", marker.colorHex}};
    // An unknown level leaves the key out altogether, and decodeMarker reads the missing key back
    // as no level, so it stays distinct from a level of 0.
    if (marker.level)
        out["level"] = *marker.level;
    return out;
}

json encodeReason(const StateReason& reason) {
    return {{"kind", reason.kind}, {"severity", rawValue(reason.severity)}, {"raw", reason.raw}};
}

json encodeQueue(const Queue& queue) {
    // Starts as an explicit empty array because a default json value is null. A queue without
    // reasons must write [], since decodeQueue requires an array here and refuses null.
    json reasons = json::array();
    for (const auto& reason : queue.reasons)
        reasons.push_back(encodeReason(reason));
    json markers = json::array();
    for (const auto& marker : queue.markers)
        markers.push_back(encodeMarker(marker));
    json out = {
        {"name", queue.name},
        {"displayName", queue.displayName},
        {"isDefault", queue.isDefault},
        {"state", rawValue(queue.state)},
        {"reasons", std::move(reasons)},
        {"deviceURI", queue.deviceURI},
        {"makeAndModel", queue.makeAndModel},
        {"markers", std::move(markers)},
        {"pendingJobs", queue.pendingJobs},
    };
    // The age is finite by now: encode gives up before calling this function when it is not.
    if (queue.oldestJobAge)
        out["oldestJobAge"] = *queue.oldestJobAge;
    // Written only when they differ from what their absence means, so
    // recordings of worlds without these facts stay as they were.
    const Queue usual;
    // The comparison is with a default-built Queue, and decodeQueue fills missing keys from one
    // too. Changing a default in Queue therefore changes what existing recordings without that key
    // mean.
    if (queue.acceptingJobs != usual.acceptingJobs)
        out["acceptingJobs"] = queue.acceptingJobs;
    if (queue.stateMessage != usual.stateMessage)
        out["stateMessage"] = queue.stateMessage;
    if (queue.heldJobs != usual.heldJobs)
        out["heldJobs"] = queue.heldJobs;
    if (queue.jobsWaitingForPassword != usual.jobsWaitingForPassword)
        out["jobsWaitingForPassword"] = queue.jobsWaitingForPassword;
    if (queue.failedJobs != usual.failedJobs)
        out["failedJobs"] = queue.failedJobs;
    if (queue.jobsStoppedWithQueue != usual.jobsStoppedWithQueue)
        out["jobsStoppedWithQueue"] = queue.jobsStoppedWithQueue;
    // Three states are kept apart here: true and false are both written, and only an unset value
    // leaves the key out. The two name lookups below work the same way.
    if (queue.deviceFound)
        out["deviceFound"] = *queue.deviceFound;
    if (queue.paper != usual.paper)
        out["paper"] = queue.paper;
    if (queue.nameResolves)
        out["nameResolves"] = *queue.nameResolves;
    if (queue.nameFoundByAvahi)
        out["nameFoundByAvahi"] = *queue.nameFoundByAvahi;
    return out;
}

json encodeAnnounced(const Announced& printer) {
    json out = {{"name", printer.name},
                {"makeAndModel", printer.makeAndModel},
                {"uuid", printer.uuid},
                {"uri", printer.uri},
                {"driverless", printer.driverless}};
    // Only true is written; decodeAnnounced takes a missing key as false, and a missing address as
    // empty.
    if (printer.onThisComputer)
        out["onThisComputer"] = true;
    if (!printer.address.empty())
        out["address"] = printer.address;
    return out;
}

json encodeDiscovery(const Discovery& discovery) {
    // The alternative is stored as the single key of an object, with its data as the value, e.g.
    // {"sawOthersNotPrinter": {"othersFound": 2}}. Alternatives without data still get an empty
    // object, because decodeDiscovery insists on an object under whichever key it finds. The
    // lambdas spell out their return type since std::visit needs the same one from each and a
    // braced list alone cannot be deduced.
    return std::visit(Overloaded{
                          [](const NotChecked& d) -> json {
                              return {{"notChecked", {{"reason", d.reason}}}};
                          },
                          [](const SawNothing&) -> json {
                              return {{"sawNothing", json::object()}};
                          },
                          [](const SawOthersNotPrinter& d) -> json {
                              return {{"sawOthersNotPrinter", {{"othersFound", d.othersFound}}}};
                          },
                          [](const SawPrinter&) -> json {
                              return {{"sawPrinter", json::object()}};
                          },
                      },
                      discovery);
}

// ---- Reading, strictly

// A recording nests five levels deep and takes about half a kilobyte a queue,
// so even tens of thousands of queues fit; room is left for keys added later.
// Beyond these limits (maxSize in Recording.h) a document is refused unread,
// before the parser spends seconds and memory many times its size on it.
constexpr std::size_t maxDepth = 64;

// Errors name the key path of the value at fault, e.g. "queues[2].state".
[[noreturn]] void fail(const std::string& path, const std::string& problem) {
    // The path is empty only for the document's root, where the problem stands alone without a
    // leading colon.
    throw DecodingError(path.empty() ? problem : path + ": " + problem);
}

// Joins with a dot except at the root: "" and "link" give "link", then "link" and "kind" give
// "link.kind".
std::string member(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// Indexes count from 0, so the third queue is "queues[2]".
std::string element(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

using BoundedJson::Type;
using BoundedJson::Value;

std::string aKindOf(const Value& value) {
    switch (value.type()) {
    case Type::null:
        return "null";
    case Type::object:
        return "an object";
    case Type::array:
        return "an array";
    case Type::string:
        return "a string";
    case Type::boolean:
        return "a boolean";
    // The number types, among them unsignedInteger, integer and floating, share one wording, since
    // the difference means little to someone reading the message.
    default:
        return "a number";
    }
}

// Never returns, which lets callers use the value right after the check without an else branch.
[[noreturn]] void wrongType(const std::string& path, std::string_view expected,
                            const Value& found) {
    fail(path, "expected " + std::string(expected) + " but found " + aKindOf(found));
}

// A view of one JSON object with the key path that led to it.
class Object {
  public:
    Object(const Value& value, std::string path) : value_(value), path_(std::move(path)) {
        // Checking here means that every Object wraps a real JSON object, so the lookups below
        // need no check of their own. The message uses path_ because the parameter has already
        // been moved from.
        if (value_.type() != Type::object)
            wrongType(path_, "an object", value_);
    }

    // A key whose value is null still counts as present, unlike in optional().
    bool contains(std::string_view key) const { return value_.find(key).has_value(); }

    // A member that must be present; null then fails the caller's type check.
    Value required(std::string_view key) const {
        auto found = value_.find(key);
        if (!found)
            fail(at(key), "required key is missing");
        return *found;
    }

    // An optional member: missing and null both mean absent.
    std::optional<Value> optional(std::string_view key) const {
        auto found = value_.find(key);
        // Folding null into nullopt here spares each optional reader below from handling it. Any
        // other value is passed on and must still have the right type.
        return found && found->type() != Type::null ? found : std::nullopt;
    }

    // The type check happens in the constructor, which reports a wrong type under the path built
    // here.
    Object object(std::string_view key) const { return {required(key), at(key)}; }

    std::string string(std::string_view key) const {
        Value value = required(key);
        if (value.type() != Type::string)
            wrongType(at(key), "a string", value);
        // Copies the text, so the decoded world owns its strings and does not depend on the parsed
        // document.
        return std::string(value.string());
    }

    bool boolean(std::string_view key) const {
        Value value = required(key);
        if (value.type() != Type::boolean)
            wrongType(at(key), "a boolean", value);
        return value.boolean();
    }

    std::int64_t integer(std::string_view key) const {
        return integerValue(required(key), at(key));
    }

    std::optional<std::int64_t> optionalInteger(std::string_view key) const {
        auto value = optional(key);
        // Wrapping the number in std::optional gives both arms of the conditional a common type. A
        // value that is present but not an integer fails rather than counting as absent.
        return value ? std::optional(integerValue(*value, at(key))) : std::nullopt;
    }

    // Keeps false and absent apart; callers that have a default apply it themselves with value_or.
    std::optional<bool> optionalBoolean(std::string_view key) const {
        auto value = optional(key);
        if (!value)
            return std::nullopt;
        if (value->type() != Type::boolean)
            wrongType(at(key), "a boolean", *value);
        return value->boolean();
    }

    std::optional<std::string> optionalString(std::string_view key) const {
        auto value = optional(key);
        if (!value)
            return std::nullopt;
        if (value->type() != Type::string)
            wrongType(at(key), "a string", *value);
        return std::string(value->string());
    }

    std::optional<double> optionalNumber(std::string_view key) const {
        auto value = optional(key);
        if (!value)
            return std::nullopt;
        // Accepts whole numbers as well as fractions, so an age may be written as 90 or 90.5.
        if (!value->isNumber())
            wrongType(at(key), "a number", *value);
        return value->number();
    }

    // An array of strings that may be missing (or null): then none.
    std::vector<std::string> optionalStrings(std::string_view key) const {
        auto value = optional(key);
        if (!value)
            return {};
        if (value->type() != Type::array)
            wrongType(at(key), "an array", *value);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < value->size(); ++i) {
            // One element of the wrong type fails the whole array, under a path such as
            // "distribution[1]".
            Value item = (*value)[i];
            if (item.type() != Type::string)
                wrongType(element(at(key), i), "a string", item);
            out.emplace_back(item.string());
        }
        return out;
    }

    // Calls read(object) for every element of an array of objects.
    template <class Read> auto objects(std::string_view key, Read read) const {
        return objectsOf(required(key), key, read);
    }

    // The same for an array that may be missing (or null): then none.
    template <class Read> auto optionalObjects(std::string_view key, Read read) const {
        auto value = optional(key);
        // The empty vector has to name the element type that objectsOf would deduce from read, or
        // the two arms would not match.
        return value ? objectsOf(*value, key, read)
                     : std::vector<decltype(read(std::declval<Object>()))>{};
    }

    std::string at(std::string_view key) const { return member(path_, key); }
    const std::string& path() const { return path_; }

  private:
    // The element type follows from what read returns: decodeMarker yields a vector of Marker.
    // Order is kept, and an element that is not an object is refused by the Object constructor
    // under its own index, e.g. "queues[0].markers[1]". Exceptions from read pass straight
    // through, so no partial list is returned.
    template <class Read>
    auto objectsOf(const Value& array, std::string_view key, Read read) const {
        if (array.type() != Type::array)
            wrongType(at(key), "an array", array);
        std::vector<decltype(read(std::declval<Object>()))> out;
        out.reserve(array.size());
        for (std::size_t i = 0; i < array.size(); ++i)
            out.push_back(read(Object(array[i], element(at(key), i))));
        return out;
    }

    // A JSON integer within signed 64 bits; the parser has already turned
    // numbers like 2.0 or 1e3 into integers when they are exactly one.
    static std::int64_t integerValue(const Value& value, const std::string& path) {
        switch (value.type()) {
        case Type::unsignedInteger:
            // Values above the signed maximum would not survive the cast below:
            // 9223372036854775807 is accepted, 9223372036854775808 is refused.
            if (value.unsignedInteger() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                fail(path, "out of range for a 64-bit integer");
            return static_cast<std::int64_t>(value.unsignedInteger());
        case Type::integer:
            return value.integer();
        // A number still floating at this point cannot be returned as an integer, so the code
        // after the switch only picks which error to raise.
        case Type::floating:
            break;
        default:
            wrongType(path, "an integer", value);
        }
        constexpr double limit = 9223372036854775808.0; // 2^63
        // Separates the two causes: 1e300 is reported as out of range, 2.5 as a fraction. Both end
        // in an exception.
        if (std::fabs(value.number()) >= limit)
            fail(path, "out of range for a 64-bit integer");
        fail(path, "expected an integer but found a fraction");
    }

    Value value_;
    std::string path_;
};

// Severity is checked first, so an unknown severity is reported ahead of a missing kind or raw.
StateReason decodeReason(const Object& object) {
    auto severity = reasonSeverityFromRaw(object.string("severity"));
    if (!severity)
        fail(object.at("severity"), "not one of report, warning or error");
    return StateReason::recorded(object.string("kind"), *severity, object.string("raw"));
}

// Designated initialisers are evaluated in the order written, so when several keys are wrong the
// first in this list is the one reported.
Marker decodeMarker(const Object& object) {
    return Marker{
        .name = object.string("name"),
        .colorHex = object.string("colorHex"),
        .level = object.optionalInteger("level"),
    };
}

// Takes the whole queue object rather than the state value, so that the error can name the key.
// For the third queue with state 7 it reads "queues[2].state: 7 is not a printer state (3, 4 or
// 5)".
QueueState decodeState(const Object& object) {
    std::int64_t raw = object.integer("state");
    auto state = queueStateFromRaw(raw);
    if (!state)
        fail(object.at("state"), std::to_string(raw) + " is not a printer state (3, 4 or 5)");
    return *state;
}

Queue decodeQueue(const Object& object) {
    // Supplies the values for keys that encodeQueue leaves out when they match a default-built
    // Queue.
    const Queue usual;
    // Keys read with string, boolean, integer or objects must be present, even if the array is
    // empty. Those read through the optional functions may be missing or null; they either stay
    // unset or, with value_or, take the usual value.
    return Queue{
        .name = object.string("name"),
        .displayName = object.string("displayName"),
        .isDefault = object.boolean("isDefault"),
        .state = decodeState(object),
        .reasons = object.objects("reasons", decodeReason),
        .deviceURI = object.string("deviceURI"),
        .makeAndModel = object.string("makeAndModel"),
        .markers = object.objects("markers", decodeMarker),
        .pendingJobs = object.integer("pendingJobs"),
        .oldestJobAge = object.optionalNumber("oldestJobAge"),
        .acceptingJobs = object.optionalBoolean("acceptingJobs").value_or(usual.acceptingJobs),
        .stateMessage = object.optionalString("stateMessage").value_or(usual.stateMessage),
        .heldJobs = object.optionalInteger("heldJobs").value_or(usual.heldJobs),
        .jobsWaitingForPassword =
            object.optionalInteger("jobsWaitingForPassword").value_or(usual.jobsWaitingForPassword),
        .failedJobs = object.optionalInteger("failedJobs").value_or(usual.failedJobs),
        .jobsStoppedWithQueue =
            object.optionalInteger("jobsStoppedWithQueue").value_or(usual.jobsStoppedWithQueue),
        .deviceFound = object.optionalBoolean("deviceFound"),
        .paper = object.optionalString("paper").value_or(usual.paper),
        .nameResolves = object.optionalBoolean("nameResolves"),
        .nameFoundByAvahi = object.optionalBoolean("nameFoundByAvahi"),
    };
}

// The last two keys are optional because encodeAnnounced writes them only when they carry
// something.
Announced decodeAnnounced(const Object& object) {
    return Announced{
        .name = object.string("name"),
        .makeAndModel = object.string("makeAndModel"),
        .uuid = object.string("uuid"),
        .uri = object.string("uri"),
        .driverless = object.boolean("driverless"),
        .onThisComputer = object.optionalBoolean("onThisComputer").value_or(false),
        .address = object.optionalString("address").value_or(""),
    };
}

Discovery decodeDiscovery(const Object& object) {
    // These names must match the keys encodeDiscovery writes. A new case needs an entry here and
    // its own branch below, or it would fall through to SawPrinter.
    constexpr std::array<std::string_view, 4> cases{"notChecked", "sawNothing",
                                                    "sawOthersNotPrinter", "sawPrinter"};
    std::string_view present;
    int count = 0;
    // Counts only the known names, so an unrelated extra key does no harm, while none or two of
    // the known ones is an error.
    for (auto name : cases)
        if (object.contains(name)) {
            present = name;
            ++count;
        }
    if (count != 1)
        fail(object.path(), "Invalid number of keys found, expected one.");

    // Read for all four cases, so even "sawNothing" needs an object as its value; {"sawNothing":
    // null} passes the count but fails here.
    Object payload = object.object(present);
    if (present == "notChecked")
        return NotChecked{payload.string("reason")};
    if (present == "sawOthersNotPrinter")
        return SawOthersNotPrinter{payload.integer("othersFound")};
    if (present == "sawNothing")
        return SawNothing{};
    // Exactly one known key was found and the other three are ruled out, which leaves sawPrinter.
    return SawPrinter{};
}

Link decodeLink(const Object& object) {
    auto kind = linkKindFromRaw(object.string("kind"));
    if (!kind)
        fail(object.at("kind"), "not one of wifi, ethernet or unknown");
    return Link{.kind = *kind, .vpnActive = object.boolean("vpnActive")};
}

// Takes the root rather than the firewall object because the key itself may be missing or null,
// which means no firewall was recorded.
std::optional<Firewall> decodeFirewall(const Object& root) {
    if (!root.optional("firewall"))
        return std::nullopt;
    // Once the key is present the object is held to the strict rules: kind and allowsDiscovery are
    // required, and only zone may be left out.
    Object object = root.object("firewall");
    auto kind = firewallKindFromRaw(object.string("kind"));
    if (!kind)
        fail(object.at("kind"), "not one of firewalld or ufw");
    return Firewall{.kind = *kind,
                    .allowsDiscovery = object.boolean("allowsDiscovery"),
                    .zone = object.optionalString("zone").value_or("")};
}

} // namespace

std::optional<std::string> encode(const PrinterWorld& world) {
    json queues = json::array();
    for (const auto& queue : world.queues) {
        // JSON has no infinity or NaN, and nlohmann would write null for them, which decode reads
        // as no age at all. Refusing the whole recording avoids losing the value silently.
        if (queue.oldestJobAge && !std::isfinite(*queue.oldestJobAge))
            return std::nullopt;
        queues.push_back(encodeQueue(queue));
    }
    json document = {
        {"queues", std::move(queues)},
        {"discovery", encodeDiscovery(world.discovery)},
        {"link", {{"kind", rawValue(world.link.kind)}, {"vpnActive", world.link.vpnActive}}},
    };
    // The key is shorter than the field it comes from. Its presence is what counts: an empty text
    // is still written and read back as set, not as absent.
    if (world.printServiceUnanswered)
        document["printService"] = *world.printServiceUnanswered;
    // An empty list is left out, and decode turns the missing key into an empty list again. The
    // paper and distribution keys below follow the same rule.
    if (!world.announced.empty()) {
        json announced = json::array();
        for (const auto& printer : world.announced)
            announced.push_back(encodeAnnounced(printer));
        document["announced"] = std::move(announced);
    }
    // Unset and false differ, so false is written too; the same goes for ippUsbRuns.
    if (world.cupsBrowsedRuns)
        document["cupsBrowsedRuns"] = *world.cupsBrowsedRuns;
    if (world.ippUsbRuns)
        document["ippUsbRuns"] = *world.ippUsbRuns;
    if (!world.paper.empty())
        document["paper"] = world.paper;
    if (world.firewall) {
        json firewall = {{"kind", rawValue(world.firewall->kind)},
                         {"allowsDiscovery", world.firewall->allowsDiscovery}};
        if (!world.firewall->zone.empty())
            firewall["zone"] = world.firewall->zone;
        document["firewall"] = std::move(firewall);
    }
    if (!world.distribution.empty())
        document["distribution"] = world.distribution;
    // nlohmann's objects are ordered maps, so keys come out sorted. Text from
    // the print service that is not valid UTF-8 has each bad byte replaced by
    // U+FFFD, so a recording is always valid JSON.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

PrinterWorld decode(std::string_view text) {
    // Checked before parsing starts. A text of exactly maxSize bytes is still accepted, and the
    // shift by 20 turns bytes into MiB, giving 32 for the present limit.
    if (text.size() > maxSize)
        throw DecodingError("larger than " + std::to_string(maxSize >> 20) + " MiB");
    // Declared outside the try block so that it stays alive while the objects below are read from
    // it.
    BoundedJson::Document document;
    try {
        document = BoundedJson::parse(text, maxDepth);
    } catch (const BoundedJson::Error& error) {
        // Parser errors are rethrown as DecodingError, so callers have one exception type to catch
        // for malformed text and for wrong content.
        throw DecodingError(error.what());
    }
    // The empty path makes top-level keys appear bare in messages, as "link" rather than ".link".
    Object root(document.root(), "");
    // The fields are read in this order and the first fault ends the decoding, so a bad queue is
    // reported before a missing link. Keys not asked for here are never looked at, which is how
    // unknown ones are ignored.
    return PrinterWorld{
        .queues = root.objects("queues", decodeQueue),
        .discovery = decodeDiscovery(root.object("discovery")),
        .link = decodeLink(root.object("link")),
        .printServiceUnanswered = root.optionalString("printService"),
        .announced = root.optionalObjects("announced", decodeAnnounced),
        .cupsBrowsedRuns = root.optionalBoolean("cupsBrowsedRuns"),
        .ippUsbRuns = root.optionalBoolean("ippUsbRuns"),
        .paper = root.optionalString("paper").value_or(""),
        .firewall = decodeFirewall(root),
        .distribution = root.optionalStrings("distribution"),
    };
}

} // namespace tonerwise::Recording
