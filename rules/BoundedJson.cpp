#include "BoundedJson.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace tonerwise::BoundedJson {

using nlohmann::json;

namespace {

// The exact value of a JSON number's text when it is a whole number within
// signed 64 bits. The double nlohmann reads cannot tell: -9223372036854775809
// rounds to exactly -2^63, and 4503599627370496.5 to a whole number.
std::optional<std::int64_t> exactInteger(std::string_view text) {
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
    if (digits.empty())
        return 0;

    long long exponent = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view written = text.substr(exponentAt + 1);
        if (!written.empty() && written.front() == '+')
            written.remove_prefix(1);
        auto [end, error] =
            std::from_chars(written.data(), written.data() + written.size(), exponent);
        if (error != std::errc() || end != written.data() + written.size())
            return std::nullopt;
    }
    exponent -= static_cast<long long>(fraction.size());
    while (exponent < 0 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    constexpr long long maxDigits = std::numeric_limits<std::int64_t>::digits10 + 1; // 19
    if (exponent < 0 || static_cast<long long>(digits.size()) + exponent > maxDigits)
        return std::nullopt;
    digits.append(static_cast<std::size_t>(exponent), '0');

    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    constexpr auto maxPositive = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (magnitude > maxPositive + (negative ? 1 : 0))
        return std::nullopt;
    if (negative)
        return magnitude == maxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                            : -std::int64_t(magnitude);
    return std::int64_t(magnitude);
}

// nlohmann's own document builder, with a depth limit and a short message.
class Builder {
  public:
    Builder(json& root, std::size_t maxDepth) : builder_(root, false), maxDepth_(maxDepth) {}

    bool null() { return builder_.null(); }
    bool boolean(bool value) { return builder_.boolean(value); }
    bool number_integer(json::number_integer_t value) { return builder_.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return builder_.number_unsigned(value); }
    bool number_float(json::number_float_t value, const json::string_t& text) {
        if (auto integer = exactInteger(text))
            return builder_.number_integer(*integer);
        return builder_.number_float(value, text);
    }
    bool string(json::string_t& value) { return builder_.string(value); }
    bool binary(json::binary_t& value) { return builder_.binary(value); }
    bool key(json::string_t& value) { return builder_.key(value); }
    bool start_object(std::size_t size) { return enter() && builder_.start_object(size); }
    bool end_object() { return leave() && builder_.end_object(); }
    bool start_array(std::size_t size) { return enter() && builder_.start_array(size); }
    bool end_array() { return leave() && builder_.end_array(); }

    template <class Exception>
    bool parse_error(std::size_t byte, const std::string&, const Exception& error) {
        if constexpr (std::is_same_v<Exception, json::parse_error>)
            problem_ = withoutToken(error.what());
        else
            problem_ = "number out of range at byte " + std::to_string(byte);
        return false;
    }

    const std::string& problem() const { return problem_; }

  private:
    bool enter() {
        if (++depth_ <= maxDepth_)
            return true;
        problem_ = "nested more than " + std::to_string(maxDepth_) + " levels deep";
        return false;
    }
    bool leave() {
        --depth_;
        return true;
    }

    // nlohmann's message ends with the offending token, which may be megabytes
    // of arbitrary bytes; the position before it says enough.
    static std::string withoutToken(std::string message) {
        if (auto start = message.find("] "); start != std::string::npos)
            message.erase(0, start + 2);
        if (auto cut = message.find("; last read:"); cut != std::string::npos)
            message.resize(cut);
        return message;
    }

    nlohmann::detail::json_sax_dom_parser<json> builder_;
    std::size_t maxDepth_;
    std::size_t depth_ = 0;
    std::string problem_;
};

} // namespace

json parse(std::string_view text, std::size_t maxDepth) {
    json root;
    Builder builder(root, maxDepth);
    if (!json::sax_parse(text.begin(), text.end(), &builder))
        throw Error(builder.problem());
    return root;
}

} // namespace tonerwise::BoundedJson
