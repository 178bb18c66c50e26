// A trace sink that keeps the lines in memory, for tests and for the trace file.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/trace.h"

namespace veludra {

class TraceRecorder final : public TraceSink {
public:
    void write(std::string_view line) override { lines_.emplace_back(line); }

    const std::vector<std::string>& lines() const { return lines_; }
    std::vector<std::string> take_lines() { return std::move(lines_); }

private:
    std::vector<std::string> lines_;
};

// The trace file's text: each line followed by '\n'.
std::string trace_file_text(const std::vector<std::string>& lines);

}  // namespace veludra
