// A record of screen operations, one line each, for tests and debugging.
#pragma once

#include <string>
#include <string_view>

namespace veludra {

class TraceSink {
public:
    virtual ~TraceSink() = default;
    // One operation: its name and its arguments, blank-separated, no newline.
    virtual void write(std::string_view line) = 0;
};

// Shortest text that reads back as the same single.
std::string trace_number(float value);
// In double quotes, as UTF-8; quotes and backslashes escaped with a backslash.
std::string trace_text(std::string_view cp437);

}  // namespace veludra
