// Where an encoder's bytes go, in the order of the file: an output of the
// output set, a vector in memory, ... A sink may throw (HostError when a
// file cannot take them), which then comes out of the encoder's call.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

namespace veludra {

using ByteSink = std::function<void(std::span<const std::byte>)>;

}  // namespace veludra
