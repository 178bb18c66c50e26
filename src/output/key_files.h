// Reading key files (--keys-file, a record to replay) from a path or the
// standard input, with the tokens of session/key_script.h.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "session/key_script.h"

namespace veludra {

// Reads and parses a key file as it reads it; "-" reads standard input to
// its end. A FIFO that nobody opens for writing within writer_wait is an
// error. Throws HostError ("cannot read "NAME": REASON") when it cannot be
// read or is too large (KeyFileTooLarge's reason), and UnknownKeyToken.
KeyList read_key_file(const std::filesystem::path& name,
                                       std::chrono::milliseconds writer_wait = std::chrono::milliseconds(5000));

KeyRecord read_key_file_record(const std::filesystem::path& name,
                               std::chrono::milliseconds writer_wait = std::chrono::milliseconds(5000));

}  // namespace veludra
