// libFuzzer target: the whole program, in process, on a fuzzed key script.
// Each input byte becomes one key (see keys_of), the program runs on a
// headless host with a virtual clock until the keys run out, it ends, or a
// virtual-time budget is spent; no process, no file, no PNG. Under the
// sanitizers (UBSan alone to fuzz, ASan and UBSan for the corpus) a memory
// or arithmetic fault aborts; a program that spins without
// reading a key (the host's runaway guard) aborts too, since the lessons
// must always come back to the keyboard.
//
// An input that begins with "# " is a key file's text instead, read as
// --keys-file reads it (times after '@', marks, steps back, a record's
// last line) and replayed with its waits and marks, as a replay to a
// screenshot is; what the reading promises is checked: no wait beyond an
// hour, at most a hundred marks, a record's unfinished last line never
// read as a key, and a shown clock bounded by the keys and the readings.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "hosts/headless/headless_host.h"
#include "session/key_script.h"
#include "screen/host.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/trace.h"

namespace veludra {
namespace {

// The keys the menu and the lessons react to come first, so that most bytes
// pick one of them.
const std::vector<std::string>& named_keys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all;
        for (const std::string_view name :
             {"enter", "esc", "up", "down", "-", "x", "space", "left", "right", "tab", "backspace", "home",
              "end", "pgup", "pgdn", "ins", "del", "f1", "f2", "f5", "f10", "f11", "f12", "a", "0", "9",
              "q", "Z", "è"}) {
            if (const auto key = key_from_name(name)) all.push_back(*key);
        }
        return all;
    }();
    return keys;
}

// Bytes below 0xF0 pick a named key (so each one of them about eight times
// out of 256). 0xF0 to 0xF7 take the next byte as any one-byte character,
// 0xF8 to 0xFF as an extended key with that scan code.
std::vector<std::string> keys_of(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string>& named = named_keys();
    std::vector<std::string> keys;
    keys.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = data[i];
        if (byte < 0xF0 || i + 1 == size) {
            keys.push_back(named[byte % named.size()]);
        } else if (byte < 0xF8) {
            const char c = static_cast<char>(data[++i]);
            keys.push_back(c == '\0' ? std::string(1, '\x01') : std::string(1, c));
        } else {
            keys.push_back(extended_key(data[++i]));
        }
    }
    return keys;
}

// Lets the headless host decide, and stops the run once the program has
// read the clock for a day of virtual time, however it got there.
//
// In a construction lesson every key but Esc builds the figure again or moves
// to its next phase, and a build is where nearly all of a run's time goes
// (the three-sides construction draws 1,300 lines in 637 pauses), while
// building the same figure again tries nothing new. So a visit to a
// construction lesson has a budget of pauses: once the lesson has paused that
// often, the host answers each key it reads with Esc, without using up the
// input, until the menu is back. The budget lets the three-sides
// construction be built and replayed once, and the other constructions go
// through all their phases and start again. A whole input has twice that
// budget over all its visits, so that an input that goes back to the
// constructions again and again still ends soon and leaves the time to
// inputs that try something else.
class BoundedHost final : public Host {
public:
    static constexpr long clock_reading_budget = HeadlessHost::ticks_per_day;
    static constexpr long pauses_per_visit = 700;
    static constexpr long pauses_per_input = 2 * pauses_per_visit;

    explicit BoundedHost(KeyList keys) : inner_(std::move(keys)) {}

    void show(const Surface& surface) override { inner_.show(surface); }
    std::string take_key() override {
        if (in_construction_ && (pauses_ >= pauses_per_visit || all_pauses_ >= pauses_per_input)) {
            ++escapes_;
            return esc_;
        }
        return inner_.take_key();
    }
    std::int32_t clock_hundredths() override {
        if (++readings_ > clock_reading_budget) throw ProgramExit{0};
        return inner_.clock_hundredths();
    }
    void beep() override { inner_.beep(); }
    void pause_started(long hundredths) override {
        if (in_construction_) ++all_pauses_;
        ++pauses_;
        inner_.pause_started(hundredths);
    }
    void set_caption(std::string_view caption) override { inner_.set_caption(caption); }
    void set_menu(std::span<const int> item_rows, int highlighted) override {
        in_construction_ = false;
        inner_.set_menu(item_rows, highlighted);
    }
    void set_lesson_keys(LessonKeys keys) override {
        in_construction_ = keys == LessonKeys::go_on;
        pauses_ = 0;
        inner_.set_lesson_keys(keys);
    }
    void text_printed(const PrintedText& text) override { inner_.text_printed(text); }

    std::size_t keys_left() const { return inner_.keys_left(); }
    std::size_t escapes() const { return escapes_; }
    HeadlessHost& inner() { return inner_; }
    long readings() const { return readings_; }

private:
    HeadlessHost inner_;
    long readings_ = 0;
    long pauses_ = 0;      // in this visit to a lesson
    long all_pauses_ = 0;  // in the constructions, over the whole input
    bool in_construction_ = false;
    std::size_t escapes_ = 0;
    const std::string esc_ = *key_from_name("esc");
};

// Formats the trace lines (the number printing is part of what is tried)
// and keeps only their total length. Formatting costs more than drawing
// under the sanitizers, so only one input in eight is traced: those whose
// length is a multiple of eight, so that an input always runs the same way.
class CountingSink final : public TraceSink {
public:
    void write(std::string_view line) override { bytes += line.size() + 1; }
    std::size_t bytes = 0;
};

// Keys the program actually read, over every input of this process: the
// fuzzer's speed in keys a second, printed when it exits.
std::uint64_t keys_read = 0;
std::uint64_t inputs_run = 0;
std::uint64_t escapes = 0;  // keys the host answered with Esc: not read from inputs

void report_keys_read() {
    std::fprintf(stderr, "key_script_fuzzer: %llu inputs, %llu keys read, %llu more answered with Esc\n",
                 static_cast<unsigned long long>(inputs_run), static_cast<unsigned long long>(keys_read),
                 static_cast<unsigned long long>(escapes));
}

}  // namespace
}  // namespace veludra

namespace veludra {
namespace {

[[noreturn]] void broken(const char* promise) {
    std::fprintf(stderr, "a key file's reading broke its promise: %s\n", promise);
    std::abort();
}

constexpr double ticks_per_second = double(HeadlessHost::ticks_per_day) / (24 * 60 * 60);

// The record as --keys-file reads it, checked; nullopt for a text that is
// refused (an unknown key, a 101st mark), as the command line refuses it.
std::optional<KeyRecord> read_checked(std::string_view text) {
    KeyRecord record;
    try {
        record = parse_key_file_record(text);
    } catch (const UnknownKeyToken&) {
        return std::nullopt;
    } catch (const KeyFileTooLarge&) {
        return std::nullopt;
    }
    if (record.marks.size() > max_record_marks) broken("at most a hundred marks");
    for (const std::int32_t ticks : record.wait_ticks) {
        if (ticks > ticks_of_seconds(max_key_wait_s)) broken("no wait beyond an hour");
    }
    const std::size_t last_end = text.rfind('\n');
    const std::string header_line = "# " + std::string(record_header);
    const bool record_opens = text.starts_with(header_line + "\n") || text.starts_with(header_line + "\r\n");
    if (record_opens && !text.ends_with('\n') &&
        last_end != std::string_view::npos) {
        try {
            if (parse_key_file_record(text.substr(0, last_end + 1)).keys != record.keys) {
                broken("a record's unfinished last line is left out");
            }
        } catch (const std::exception&) {
            broken("a record's whole lines read alone");
        }
    }
    return record;
}

// The run of a key file, its waits shown and its marks reached; returns
// how many keys it read.
std::size_t run_key_file(std::string_view text) {
    std::optional<KeyRecord> record = read_checked(text);
    if (!record) return 0;
    const std::size_t given = record->keys.size();
    BoundedHost host(std::move(record->keys));
    host.inner().set_key_waits(record->wait_ticks);
    std::size_t marked = 0;
    host.inner().set_marks(std::move(record->marks), [&marked](const Surface&) { ++marked; });
    Screen screen(host, nullptr);
    try {
        run_program(screen);
    } catch (const ProgramExit&) {
    } catch (const HostError& error) {
        std::fprintf(stderr, "the program stopped reading keys: %s\n", error.what());
        std::abort();
    }
    if (marked > max_record_marks) broken("a picture for each of at most a hundred marks");
    // What a GIF would show: each key's wait at most an hour, and a minute
    // at most for each reading of the clock (a lesson's longest pause is
    // seconds); a GIF's size follows it.
    const double shown_bound = double(given + 1) * max_key_wait_s * ticks_per_second +
                               double(host.readings() + 1) * 60 * ticks_per_second;
    if (double(host.inner().shown_ticks()) > shown_bound) broken("a shown time bounded by what it shows");
    return given - host.keys_left();
}

}  // namespace
}  // namespace veludra

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(veludra::report_keys_read);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veludra;
    if (size >= 2 && data[0] == '#' && data[1] == ' ') {
        keys_read += run_key_file(std::string_view(reinterpret_cast<const char*>(data), size));
        ++inputs_run;
        return 0;
    }
    std::vector<std::string> keys = keys_of(data, size);
    const std::size_t given = keys.size();
    BoundedHost host(std::move(keys));
    CountingSink trace;
    Screen screen(host, size % 8 == 0 ? &trace : nullptr);
    try {
        run_program(screen);
    } catch (const ProgramExit&) {
    } catch (const HostError& error) {
        std::fprintf(stderr, "the program stopped reading keys: %s\n", error.what());
        std::abort();
    }
    keys_read += given - host.keys_left();
    escapes += host.escapes();
    ++inputs_run;
    return 0;
}
