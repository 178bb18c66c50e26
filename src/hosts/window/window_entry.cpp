// The window module's entry point (window_module.h), the one symbol that
// veludra-window.so exports.
#include "hosts/window/window_host.h"
#include "hosts/window/window_module.h"

extern "C" __attribute__((visibility("default"))) int VELUDRA_WINDOW_ENTRY(
    const veludra::WindowOptions* options, const std::function<int(veludra::Host&)>* program) {
    return veludra::run_in_window(*options, *program);
}
