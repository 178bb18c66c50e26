// The commit of a direct output (a pipe, a FIFO, a device, a terminal, a
// descriptor of this process): the contents kept in its staging file are
// written into it, never truncating it, with a bounded wait for a FIFO's
// reader.
#pragma once

#include <chrono>
#include <filesystem>

#include "output/reached_name.h"

namespace veludra {

// Copies everything in `staging` (read from its start) to what `reached`
// names: `descriptor` where it is one of ours (a copy of it, which this
// closes), else the target opened for appending. A FIFO nobody reads is
// opened again for up to `reader_wait`, then refused ("nobody reads
// "NAME""); a reader that closes early fails with EPIPE, never SIGPIPE, and
// so does a full device. Throws HostError naming `name`.
void deliver(int staging, int descriptor, const ReachedName& reached, const std::filesystem::path& name,
             std::chrono::milliseconds reader_wait);

}  // namespace veludra
