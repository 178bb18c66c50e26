// Key scripts: the tokens of --keys, and the text of key files (--keys-file,
// --record; output/key_files.h reads them), which hold the same tokens on any number of lines with # comments.
//
// A token is a key's name in any case ("enter", "Enter", "F1"), one
// printable character exactly as typed ("x" and "X" are two keys), or the
// form key_name gives a key without a name ("scan:72", "char:35"). In a key
// file, a token that begins with '#' starts a comment that runs to the end
// of its line, so the '#' key itself is written "char:35" there. The token
// "menu" is no key: it leaves the lesson for the menu at once, as Shift+Esc
// does in a window (back_to_menu_entry in session/keyboard.h).
//
// A record (--record) adds three forms, which a file without them never
// needs:
//   KEY@SECONDS  the key, after the lesson had waited SECONDS for it
//                ("enter@2.35"; digits and one point). A headless GIF shows
//                the screen that long before the key; a key without a time
//                takes --gif-key-time. "@" alone, or "@" with no number
//                after it, is the key @.
//   mark         the teacher marked the moment after the keys before it
//                (F12): --screenshot pictures it.
//   back         a step back: the key before it is taken away again (and a
//                mark after that key), so a replay ends where the session did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session/key_list.h"
#include "session/trivial_vector.h"

namespace veludra {

struct UnknownKeyToken : std::invalid_argument {
    UnknownKeyToken(std::string token_, int line_ = 0)
        : std::invalid_argument("unknown key \"" + token_ + "\""), token(std::move(token_)), line(line_) {}
    std::string token;
    int line;  // the line of a key file it stands on, from 1; 0 for --keys
};

inline constexpr std::string_view back_to_menu_token = "menu";
inline constexpr std::string_view mark_token = "mark";
inline constexpr std::string_view step_back_token = "back";

// The keys of a script or key file with what a record adds, kept compact:
// a key's code and its wait are eight bytes.
struct KeyRecord {
    KeyList keys;
    // One a key: the ticks of the 18.2 Hz clock waited for it, the nearest
    // to its seconds (at most max_key_wait_s's), -1 where none is given;
    // empty when no key has a time (a key file that is no record).
    TrivialVector<std::int32_t> wait_ticks;
    std::vector<std::size_t> marks;  // the moments marked: how many keys had been read, in order
    // What was read otherwise than written, one line each ("line 2: a wait
    // of more than an hour is shown as one hour"), for the user to be told.
    std::vector<std::string> notes;
};

// The comment a record opens with (key_file_text's what_line), by which a
// key file is known to be one the program wrote.
inline constexpr std::string_view record_header =
    "keys read in a veludra window; replay with: veludra --headless --keys-file FILE";

// The key string a token names; throws UnknownKeyToken.
std::string key_from_token(std::string_view token);

// The key strings of a script such as "down down enter a esc", in order.
// Tokens are separated by spaces or tabs; an empty script gives no keys.
// Throws UnknownKeyToken for the first token that names no key.
KeyList parse_key_script(std::string_view script);

// A key file beyond what any session holds: a line longer than
// max_key_file_line_bytes, or more than max_key_file_keys keys. what() says
// which, naming the line. The manual and --help state the same limit of
// keys; ten million keys are 40 MB kept, 80 MB with a record's waits.
struct KeyFileTooLarge : std::runtime_error {
    using std::runtime_error::runtime_error;
};
inline constexpr std::size_t max_key_file_line_bytes = 65536;
inline constexpr std::size_t max_key_file_keys = 10'000'000;
// The marks one record may hold: each is a picture of its own. One more
// is refused (KeyFileTooLarge, naming its line in a key file).
inline constexpr std::size_t max_record_marks = 100;
// The longest wait a record's key is shown for; a longer one is read as
// this long, with a note (KeyRecord::notes).
inline constexpr double max_key_wait_s = 60 * 60;

// The same with the times and marks of a record. A record (a file that
// opens with record_header) whose last line has no line end is read
// without that line, which a note names: the journal writes whole lines,
// so such a line is one that a session stopped in the middle of.
KeyRecord parse_key_script_record(std::string_view script);
KeyRecord parse_key_file_record(std::string_view text);
// The token of a record for a key read after the lesson had waited
// waited_s for it: "enter@2.35" (hundredths; a negative wait is 0).
std::string timed_key_token(std::string_view key, double waited_s);

// A key file's text, taken a piece at a time as it is read, so that what
// is kept is the keys alone, never the whole text; the limits make a file
// with no end (/dev/zero, an endless pipe) an error instead of a process
// that grows until the machine runs out of memory. feed throws
// UnknownKeyToken with its line, and KeyFileTooLarge.
class KeyFileParser {
public:
    explicit KeyFileParser(std::size_t max_keys = max_key_file_keys) : max_keys_(max_keys) {}

    // The text will be about this long (a file's size): room for the most
    // keys it can hold is set aside at once, so that the lists need not
    // grow. Room set aside and not written to costs no memory. Without it
    // (a pipe) the lists grow as the keys come, without copying them
    // (session/trivial_vector.h), to the same peak.
    void expect_bytes(std::size_t bytes);
    void feed(std::string_view text);
    KeyRecord finish();

private:
    void take_line();

    KeyRecord record_;
    std::size_t max_keys_;
    std::size_t room_ = 0;  // keys set aside for, from expect_bytes
    std::string pending_;  // the line read so far
    int line_number_ = 0;
    bool is_record_ = false;  // it opens with record_header
    std::size_t capped_waits_ = 0;
    int first_capped_line_ = 0;
};

// The keys of a key file's text: tokens separated by blanks and line ends
// (LF or CR LF), '#' comments; a byte order mark at the start is skipped.
// Throws UnknownKeyToken with its line, and KeyFileTooLarge.
KeyList parse_key_file(std::string_view text);

// The token by which a key file spells a key: key_name's, except that '#'
// (which would start a comment) is "char:35".
std::string key_file_token(std::string_view key);

// A whole key file: a comment line that says what it is (what_line, without
// its '#'), then one token per line. parse_key_file gives the keys back.
std::string key_file_text(std::string_view what_line, const KeyList& keys);

}  // namespace veludra
