/*
 * Turns JSON text into a Document in one pass: nlohmann's SAX parser calls a Builder for each
 * value, key and bracket. Values wait in pending_ until their container closes; then its children
 * move as one block to the end of nodes_, so inner containers' children are stored before those of
 * outer ones. Strings and keys go into one shared text and are referred to by offset and length. A
 * callback that returns false stops the parse, and parse then throws the problem the Builder
 * recorded. Value's accessors read the two finished blocks back.
 */
#include "BoundedJson.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

namespace tonerwise::BoundedJson {

using nlohmann::json;

namespace {

// The exact value of a JSON number's text when it is a whole number within
// signed 64 bits. The double nlohmann reads cannot tell: -9223372036854775809
// rounds to exactly -2^63, and 4503599627370496.5 to a whole number.
std::optional<std::int64_t> exactInteger(std::string_view text) {
    // The sign is set aside and the magnitude kept unsigned, because 2^63 is in range only with a
    // minus.
    bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    auto exponentAt = text.find_first_of("eE");
    std::string_view mantissa = text.substr(0, exponentAt);
    // nlohmann writes the C library's decimal point into the text, '.' or ','.
    auto point = mantissa.find_first_not_of("0123456789");
    std::string_view fraction = point == std::string_view::npos ? "" : mantissa.substr(point + 1);

    std::string digits(mantissa.substr(0, point));
    digits += fraction;
    digits.erase(0, digits.find_first_not_of('0'));
    // Nothing but zeros is 0 whatever the sign or exponent. Returning here also means digits is
    // never empty when back() is called below.
    if (digits.empty())
        return 0;

    long long exponent = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view written = text.substr(exponentAt + 1);
        // from_chars reads a minus but refuses a plus.
        if (!written.empty() && written.front() == '+')
            written.remove_prefix(1);
        auto [end, error] =
            std::from_chars(written.data(), written.data() + written.size(), exponent);
        if (error != std::errc() || end != written.data() + written.size())
            return std::nullopt;
    }
    exponent -= static_cast<long long>(fraction.size());
    // With the point dropped, a negative exponent is harmless only if trailing zeros absorb it:
    // 1.50e1 becomes 150 with exponent -1, then 15 with exponent 0. The loop can't empty digits,
    // since the first one isn't zero.
    while (exponent < 0 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    constexpr long long maxDigits = std::numeric_limits<std::int64_t>::digits10 + 1; // 19
    // An exponent still negative means a real fraction, as in 2.5. The length is checked before
    // the zeros are appended, so a large exponent can't ask for a huge string; 1e18 has 19 digits
    // and passes, 1e19 has 20 and doesn't.
    if (exponent < 0 || static_cast<long long>(digits.size()) + exponent > maxDigits)
        return std::nullopt;
    digits.append(static_cast<std::size_t>(exponent), '0');

    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    constexpr auto maxPositive = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    // The negative range reaches one further: 9223372036854775808 is accepted only with a minus.
    if (magnitude > maxPositive + (negative ? 1 : 0))
        return std::nullopt;
    // The lowest value is returned by name because its magnitude doesn't fit in a signed 64-bit
    // integer and so can't be negated there.
    if (negative)
        return magnitude == maxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                            : -std::int64_t(magnitude);
    return std::int64_t(magnitude);
}

} // namespace

// Collects the values of one container until it closes, then moves them side
// by side into the document: one allocation per block, not one per value.
class Builder {
  public:
    using Node = Value::Node;
    using Span = Value::Span;

    Builder(Document& document, std::size_t maxDepth) : document_(document), maxDepth_(maxDepth) {}

    bool null() {
        add(Type::null);
        return true;
    }
    bool boolean(bool value) {
        add(Type::boolean).boolean = value;
        return true;
    }
    bool number_integer(json::number_integer_t value) {
        add(Type::integer).integer = value;
        return true;
    }
    // nlohmann calls this for whole numbers written without a minus, so 2 is stored as
    // unsignedInteger, while 2.0 arrives at number_float and is stored as integer.
    bool number_unsigned(json::number_unsigned_t value) {
        add(Type::unsignedInteger).unsignedInteger = value;
        return true;
    }
    // Whole numbers too big for 64 bits arrive here too. The decision rests on the written text,
    // and value is used only when exactInteger declines.
    bool number_float(json::number_float_t value, const json::string_t& text) {
        if (auto integer = exactInteger(text))
            return number_integer(*integer);
        add(Type::floating).floating = value;
        return true;
    }
    bool string(json::string_t& value) {
        // The node reference stays valid because keep adds to the document's text and leaves
        // pending_ alone.
        add(Type::string).span = keep(value);
        return true;
    }
    // JSON text has no binary values; the parser asks for the handler all the same.
    bool binary(json::binary_t&) { return false; }
    bool key(json::string_t& value) {
        // Held until the next add, which gives it to the member's value.
        key_ = keep(value);
        return true;
    }
    bool start_object(std::size_t) { return enter(Type::object); }
    bool end_object() { return leave(); }
    bool start_array(std::size_t) { return enter(Type::array); }
    bool end_array() { return leave(); }

    template <class Exception>
    bool parse_error(std::size_t byte, const std::string&, const Exception& error) {
        // The other exceptions, such as the one for a number too large for a double, quote the
        // number in their message, so they get a text of their own.
        if constexpr (std::is_same_v<Exception, json::parse_error>)
            problem_ = withoutToken(error.what());
        else
            problem_ = "number out of range at byte " + std::to_string(byte);
        return false;
    }

    const std::string& problem() const { return problem_; }
    // The root goes last, after every container's children.
    void finish() { document_.nodes_.push_back(pending_.front()); }

  private:
    Node& add(Type type) {
        Node& node = pending_.emplace_back();
        node.type = type;
        // Taking the key also clears it, so array elements and the root get an empty one. A
        // container takes its key on opening, before its members' keys arrive.
        node.key = std::exchange(key_, {});
        return node;
    }

    Span keep(const std::string& text) {
        // The offset must be read before the text is appended. Both casts rely on the 4 GiB limit
        // stated for parse.
        Span span{static_cast<std::uint32_t>(document_.text_.size()),
                  static_cast<std::uint32_t>(text.size())};
        document_.text_ += text;
        return span;
    }

    bool enter(Type type) {
        // With maxDepth 2, the third bracket of [[[ is refused. The problem is set here because
        // the parser doesn't call parse_error when a callback stops it.
        if (++depth_ > maxDepth_) {
            problem_ = "nested more than " + std::to_string(maxDepth_) + " levels deep";
            return false;
        }
        // An index rather than a pointer, since pending_ may reallocate as it grows.
        open_.push_back(pending_.size());
        add(type);
        return true;
    }
    // Moves the closed container's children to nodes_ and leaves the container itself in pending_
    // as a child of the next one out. For [1,[2,3]], the inner array closes first: nodes_ gets 2,
    // 3 and its span is offset 0, length 2. Then the outer one adds 1 and the inner array, with
    // offset 2, length 2, and finish puts the outer array at index 4.
    bool leave() {
        --depth_;
        std::size_t container = open_.back();
        open_.pop_back();
        auto& nodes = document_.nodes_;
        auto first = pending_.begin() + static_cast<std::ptrdiff_t>(container + 1);
        // The offset is the size of nodes_ before the insert, so this has to come first.
        pending_[container].span = {static_cast<std::uint32_t>(nodes.size()),
                                    static_cast<std::uint32_t>(pending_.end() - first)};
        nodes.insert(nodes.end(), first, pending_.end());
        pending_.erase(first, pending_.end());
        return true;
    }

    // nlohmann's message ends with the offending token, which may be megabytes
    // of arbitrary bytes; the position before it says enough.
    static std::string withoutToken(std::string message) {
        // Drops the bracketed exception name that opens the message.
        if (auto start = message.find("] "); start != std::string::npos)
            message.erase(0, start + 2);
        if (auto cut = message.find("; last read:"); cut != std::string::npos)
            message.resize(cut);
        return message;
    }

    Document& document_;
    std::size_t maxDepth_;
    std::size_t depth_ = 0;
    std::vector<Node> pending_;     // values of the open containers, in written order
    std::vector<std::size_t> open_; // where each open container is in pending_
    Span key_{};
    std::string problem_;
};

// Call it only when isNumber() holds, as the default branch reads floating for every other type.
// Integers beyond 2^53 may be rounded.
double Value::number() const {
    switch (type()) {
    case Type::integer:
        return static_cast<double>(node_->integer);
    case Type::unsignedInteger:
        return static_cast<double>(node_->unsignedInteger);
    default:
        return node_->floating;
    }
}

std::string_view Value::string() const {
    return std::string_view(document_->text_).substr(node_->span.offset, node_->span.length);
}

std::span<const Value::Node> Value::children() const {
    return std::span(document_->nodes_).subspan(node_->span.offset, node_->span.length);
}

std::optional<Value> Value::find(std::string_view key) const {
    auto members = children();
    std::string_view text = document_->text_;
    // Searching from the back makes the last of repeated keys the first match: in {"a":1,"a":2},
    // "a" gives 2. The cost grows with the number of members.
    for (auto member = members.rbegin(); member != members.rend(); ++member)
        if (text.substr(member->key.offset, member->key.length) == key)
            return Value(document_, *member);
    return std::nullopt;
}

Document parse(std::string_view text, std::size_t maxDepth) {
    Document document;
    Builder builder(document, maxDepth);
    if (!json::sax_parse(text.begin(), text.end(), &builder))
        throw Error(builder.problem());
    // Only after a successful parse is the root the one value left in pending_.
    builder.finish();
    return document;
}

} // namespace tonerwise::BoundedJson
