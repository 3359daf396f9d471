// An information file of the test's own, in place of the program's while it lives.
#pragma once

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tonerwise::testing {

// Writes the JSON into a temporary folder and points TONERWISE_INFO at it, then puts the variable
// back on destruction. Nested instances have to end in reverse order, as each restores the value
// it found.
class TemporaryInfo {
  public:
    explicit TemporaryInfo(const nlohmann::json& contents) {
        if (const char* before = std::getenv("TONERWISE_INFO"))
            previous_ = before;
        auto path = folder_.filePath("tonerwise-info.json").toStdString();
        // The stream is a temporary, so the file is written and closed before the variable names
        // it.
        std::ofstream(path) << contents.dump();
        setenv("TONERWISE_INFO", path.c_str(), 1);
    }
    ~TemporaryInfo() {
        if (previous_)
            setenv("TONERWISE_INFO", previous_->c_str(), 1);
        else
            unsetenv("TONERWISE_INFO");
    }
    TemporaryInfo(const TemporaryInfo&) = delete;
    TemporaryInfo& operator=(const TemporaryInfo&) = delete;

  private:
    QTemporaryDir folder_;
    // Empty when the variable was not set at all, which is kept apart from set to an empty text.
    std::optional<std::string> previous_;
};

} // namespace tonerwise::testing
