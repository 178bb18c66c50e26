// The two trace sinks of a headless run: in memory, for tests, and streamed
// to an output file, for --trace.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "output/output_files.h"
#include "screen/trace.h"

namespace veludra {

// Keeps every line; a test reads them afterwards.
class TraceRecorder final : public TraceSink {
public:
    void write(std::string_view line) override { lines_.emplace_back(line); }

    const std::vector<std::string>& lines() const { return lines_; }
    std::vector<std::string> take_lines() { return std::move(lines_); }

private:
    std::vector<std::string> lines_;
};

// Writes each line, followed by '\n', to the file as the run goes, so that
// memory stays flat however long the run is. The file is buffered and put
// in place only when its OutputFiles are committed.
class TraceFileSink final : public TraceSink {
public:
    explicit TraceFileSink(OutputFile& file) : file_(file) {}

    void write(std::string_view line) override {
        file_.write(line);
        file_.write(std::string_view("\n"));
    }

private:
    OutputFile& file_;
};

}  // namespace veludra
