#include "RecordingFile.h"

#include "WholeFile.h"
#include "rules/Recording.h"

namespace tonerwise::RecordingFile {

std::variant<PrinterWorld, Unreadable> read(const std::string& path) {
    // One byte past the longest recording is enough for the decoder to refuse it.
    auto bytes = WholeFile::read(path, Recording::maxSize + 1);
    if (!bytes)
        return Unreadable{"can't read " + path};
    try {
        return Recording::decode(*bytes);
    } catch (const Recording::DecodingError& error) {
        return Unreadable{std::string("not a Tonerwise recording: ") + error.what()};
    }
}

} // namespace tonerwise::RecordingFile
