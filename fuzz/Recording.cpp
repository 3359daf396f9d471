// A recording from another computer, through everything --replay does with it:
// the decoder, the rule engine, the text rendering (safe on a terminal), and
// the support report built from the findings. What decodes must write back to the same world.
#include "rules/Recording.h"

#include "Require.h"
#include "cli/CommandLineMode.h"
#include "desktop/Support.h"
#include "rules/Rules.h"
#include "rules/TerminalText.h"

#include <cstdint>
#include <string_view>

using namespace tonerwise;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    PrinterWorld world;
    try {
        world = Recording::decode(text);
    } catch (const Recording::DecodingError& error) {
        // The message goes on one line of standard error and never quotes the
        // input, which may be megabytes of anything.
        std::string_view message = error.what();
        require(!message.empty(), "a decoding error says what went wrong");
        require(message.find('\n') == std::string_view::npos, "a decoding error is one line");
        require(message.size() < 300, "a decoding error is short");
        return 0;
    }

    auto encoded = Recording::encode(world);
    require(encoded.has_value(), "a decoded world can be written");
    require(Recording::decode(*encoded) == world, "writing and reading back loses nothing");
    require(Recording::encode(Recording::decode(*encoded)) == encoded, "writing is stable");

    auto diagnosis = Rules::diagnose(world);
    auto rendered = CommandLineMode::render(diagnosis);
    require(!rendered.empty() && rendered.back() != '\n', "the rendering ends without a line feed");
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        auto byte = static_cast<unsigned char>(rendered[i]);
        auto next = i + 1 < rendered.size() ? static_cast<unsigned char>(rendered[i + 1]) : 0;
        require((byte >= 0x20 || byte == '\n') && !(byte == 0xC2 && next >= 0x80 && next <= 0x9F),
                "the rendering holds no control character but the line feed");
    }
    std::vector<std::string> evidence;
    for (const auto& finding : diagnosis.all()) {
        require(rendered.find(TerminalText::onOneLine(finding.headline)) != std::string::npos,
                "every finding's headline is rendered");
        evidence.insert(evidence.end(), finding.evidence.begin(), finding.evidence.end());
    }
    auto report = Support::report(diagnosis, evidence, "");
    for (std::size_t i = 0; i < evidence.size() && i < 40; ++i)
        require(report.find("  " + evidence[i]) != std::string::npos,
                "the report carries the evidence unchanged");
    return 0;
}
