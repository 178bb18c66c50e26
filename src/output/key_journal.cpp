#include "output/key_journal.h"

#include "session/key_script.h"

namespace veludra {

KeyJournal::KeyJournal(OutputFile& file, const std::vector<std::string>& start_keys) : file_(file) {
    file_.write(key_file_text(record_header, start_keys));
    file_.reserve(room_bytes);
}

void KeyJournal::line(const std::string& text) {
    file_.write(text + "\n");
    file_.keep_journal();
}

void KeyJournal::key_read(const std::string& key, double waited_s) { line(timed_key_token(key, waited_s)); }

void KeyJournal::stepped_back() { line(std::string(step_back_token)); }

void KeyJournal::marked() { line(std::string(mark_token)); }

}  // namespace veludra
