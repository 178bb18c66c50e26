// Key strings as read_key returns them, and the names by which scripts and
// traces spell them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veludra {

// An extended key: the character 0 followed by the scan code.
std::string extended_key(unsigned char scan_code);

inline const std::string KeyUp = extended_key(72);
inline const std::string KeyDown = extended_key(80);
inline const std::string KeyLeft = extended_key(75);
inline const std::string KeyRight = extended_key(77);
inline const std::string KeyEnter = "\r";
inline const std::string KeyEsc = "\x1b";

// "up", "enter", "f5", a single printable character ("a", "-", "è")... to the
// key string; nullopt for an unknown name.
std::optional<std::string> key_from_name(std::string_view name);

// The inverse: the name as a script would spell it. Printable characters are
// themselves (as UTF-8); keys without a name read "scan:N" or "char:N".
std::string key_name(std::string_view key);

}  // namespace veludra
