// What a replaced file keeps: its owner, group, mode (the setuid and setgid
// bits too) and extended attributes, given to the temporary that takes its
// place.
#pragma once

#include <filesystem>

#include "output/reached_name.h"

namespace veludra {

// Gives the temporary `fd` what the existing regular file `reached` has, in
// an order that keeps them: a change of owner clears the setuid and setgid
// bits and a file capability, so the mode comes last. Writing clears them
// too (the setuid bit for a user, a capability for anyone), so it is called
// again after the last write. Throws HostError ("cannot write "NAME": ...",
// name being the output's as given) for what cannot be kept, and when the
// target is no longer the file decided on ("it changed during the run").
void keep_metadata(int fd, const ReachedName& reached, const std::filesystem::path& name);

}  // namespace veludra
