// Conditional.h -- the conditional clauses of protocol scripts: KEYWORD(body) ELSE(body).
#pragma once

#include <string>

namespace tavik {

enum class ClauseResult { NotFound, Replaced, SyntaxError };

/// Replaces the first clause of `keyword` (upper case, found anywhere in the upper-cased text) and
/// its optional ELSE clause by the body that `condition` selects.
ClauseResult replaceConditional(std::string& text, const std::string& keyword, bool condition);

/// Replaces every clause of `keyword`; false on a syntax error (the text is then left as far as
/// it got).
bool applyConditional(std::string& text, const std::string& keyword, bool condition);

} // namespace tavik
