#pragma once

#include <functional>
#include <string_view>

#include "screen/screen.h"

namespace veludra {

// The passes of the three criterion lessons. Each pass clears the screen,
// prints the heading on row 29, draws the given data and the prompt on row
// 30, builds the triangle and waits for a key. Only the first pass waits
// before building too; later passes replay the construction at once. Esc at
// either wait returns to the menu.
void run_criterion_passes(Screen& screen, std::string_view heading,
                          const std::function<void()>& draw_given_data,
                          const std::function<void()>& build_triangle);

}  // namespace veludra
