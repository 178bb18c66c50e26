/*
 * Writes each session event as one line and tracks the key count and marks that a replay of those
 * lines would arrive at.
 */
#include "output/key_journal.h"

#include "session/key_script.h"

namespace veludra {

KeyJournal::KeyJournal(OutputFile& file, const KeyList& start_keys) : file_(file), keys_(start_keys.size()) {
    file_.write(key_file_text(record_header, start_keys));
    file_.reserve(room_bytes);
}

void KeyJournal::line(const std::string& text) {
    file_.write(text + "\n");
    file_.keep_journal();
}

void KeyJournal::key_read(const std::string& key, double waited_s) {
    line(timed_key_token(key, waited_s));
    ++keys_;
}

void KeyJournal::stepped_back() {
    line(std::string(step_back_token));
    if (keys_ == 0) return;
    --keys_;
    // With 3 keys and marks at 2 and 3, a step back leaves 2 keys and only the mark at 2.
    std::erase_if(marks_, [this](std::size_t mark) { return mark > keys_; });
}

void KeyJournal::marked() {
    if (marks_.size() == max_record_marks) return;
    line(std::string(mark_token));
    marks_.push_back(keys_);
}

}  // namespace veludra
