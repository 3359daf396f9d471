// Reading JSON text that may be hostile: nesting is limited, and every error
// is one short line that never quotes the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tonerwise::BoundedJson {

class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class Type : std::uint8_t {
    null,
    boolean,
    integer,
    unsignedInteger,
    floating,
    string,
    array,
    object
};

class Document;

// One value of a Document, valid while the Document lives.
class Value {
  public:
    Type type() const { return node_->type; }
    bool isNumber() const {
        return type() == Type::integer || type() == Type::unsignedInteger ||
               type() == Type::floating;
    }

    bool boolean() const { return node_->boolean; }
    std::int64_t integer() const { return node_->integer; }
    std::uint64_t unsignedInteger() const { return node_->unsignedInteger; }
    // Any number, as a double.
    double number() const;
    std::string_view string() const;

    // An array's elements or an object's member values, in written order.
    std::size_t size() const { return node_->span.length; }
    Value operator[](std::size_t index) const { return {document_, children()[index]}; }

    // An object's member; of repeated keys the last one counts.
    std::optional<Value> find(std::string_view key) const;

  private:
    friend class Document;
    friend class Builder;

    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };
    struct Node {
        Type type;
        Span key; // in the document's text, when a member of an object
        union {
            bool boolean;
            std::int64_t integer = 0;
            std::uint64_t unsignedInteger;
            double floating;
            Span span; // a string's text, or an array's or object's children
        };
    };

    Value(const Document* document, const Node& node) : document_(document), node_(&node) {}
    std::span<const Node> children() const;

    const Document* document_;
    const Node* node_;
};

// A parsed document in two blocks: its values, each container's children side
// by side, and the text of its strings and keys.
class Document {
  public:
    Value root() const { return {this, nodes_.back()}; }

  private:
    friend class Value;
    friend class Builder;

    std::vector<Value::Node> nodes_;
    std::string text_;
};

// Throws Error for text that is not one JSON document or that nests deeper
// than maxDepth arrays and objects. A number whose written value is exactly a
// signed 64-bit integer (2, 2.0, 1e3) comes back as an integer; every other
// number with a fraction or exponent stays a double. The text must be shorter
// than 4 GiB: a document keeps 32-bit offsets, and it has no more values and
// no more bytes of strings than the text has bytes.
Document parse(std::string_view text, std::size_t maxDepth);

} // namespace tonerwise::BoundedJson
