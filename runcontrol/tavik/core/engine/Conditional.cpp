// Conditional.cpp -- the conditional clauses of protocol scripts: KEYWORD(body) ELSE(body).
#include <tavikcore/Conditional.h>
#include <tavikcore/TextUtil.h>

namespace tavik {

namespace {

// From `at`, blanks, then a parenthesised body whose parentheses nest. On success `bodyStart` and
// `bodyEnd` frame the body and `after` is the position behind the closing parenthesis.
bool parseBody(const std::string& text, std::size_t at, std::size_t& bodyStart, std::size_t& bodyEnd,
               std::size_t& after)
{
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at >= text.size() || text[at] != '(')
        return false;
    int depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0) {
            bodyStart = at + 1;
            bodyEnd = i;
            after = i + 1;
            return true;
        }
    }
    return false;
}

bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

ClauseResult replaceConditional(std::string& text, const std::string& keyword, bool condition)
{
    const std::string upperText = upper(text);
    std::size_t at = upperText.find(keyword);
    if (at == std::string::npos || keyword.empty())
        return ClauseResult::NotFound;
    std::size_t bodyStart = 0, bodyEnd = 0, after = 0;
    if (!parseBody(text, at + keyword.size(), bodyStart, bodyEnd, after))
        return ClauseResult::SyntaxError;
    std::string chosen = condition ? text.substr(bodyStart, bodyEnd - bodyStart) : std::string();
    std::size_t rest = after;
    while (rest < text.size() && isWhite(text[rest]))
        ++rest;
    std::size_t tail = text.size();
    if (rest < text.size()) {
        static const std::string kElse = "ELSE";
        if (upperText.compare(rest, kElse.size(), kElse) != 0)
            return ClauseResult::SyntaxError;
        std::size_t elseStart = 0, elseEnd = 0, elseAfter = 0;
        if (!parseBody(text, rest + kElse.size(), elseStart, elseEnd, elseAfter))
            return ClauseResult::SyntaxError;
        if (!condition)
            chosen = text.substr(elseStart, elseEnd - elseStart);
        tail = elseAfter;
    }
    text = text.substr(0, at) + chosen + text.substr(tail);
    return ClauseResult::Replaced;
}

bool applyConditional(std::string& text, const std::string& keyword, bool condition)
{
    for (;;) {
        switch (replaceConditional(text, keyword, condition)) {
        case ClauseResult::NotFound:
            return true;
        case ClauseResult::SyntaxError:
            return false;
        case ClauseResult::Replaced:
            break;
        }
    }
}

} // namespace tavik
