/*
 * Wraps text in double quotes after passing it through the session's display helpers.
 */
#include "output/quoting.h"

#include "session/visible_text.h"

namespace veludra {

std::string in_quotes(std::string_view text) { return "\"" + visible(text) + "\""; }

std::string token_in_quotes(std::string_view token) { return "\"" + token_shown(token) + "\""; }

}  // namespace veludra
