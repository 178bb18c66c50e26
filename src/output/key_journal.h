// The record of a window session (--record), kept as a journal: the key
// file's header is written before the window opens, and every key the
// program reads is appended to the record's journal file as it is read,
// with the time the lesson waited for it (KEY@SECONDS), a step back as
// "back" and a marked moment (F12) as "mark" (session/key_script.h). The
// journal takes the record's name when the session ends; a session that
// is killed leaves it under its journal name (output_files.h).
#pragma once

#include <string>
#include <vector>

#include "output/output_files.h"
#include "session/steering.h"

namespace veludra {

class KeyJournal final : public SessionJournal {
public:
    // How much room the file system must have beyond the header, found
    // before the window opens: far more than a key's line.
    static constexpr std::size_t room_bytes = 4096;

    // Writes the header and the keys the session starts with (--keys),
    // and makes sure there is room for what follows. Throws HostError.
    KeyJournal(OutputFile& file, const KeyList& start_keys);

    void key_read(const std::string& key, double waited_s) override;
    void stepped_back() override;
    void marked() override;

private:
    void line(const std::string& text);
    OutputFile& file_;
    // The record as a replay will read it, so far: how many keys, and the
    // moments marked, so that no more marks are written than it holds.
    std::size_t keys_ = 0;
    std::vector<std::size_t> marks_;
};

}  // namespace veludra
