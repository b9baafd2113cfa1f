// ObjectNameCheck.cpp -- empty names, the channel parenthesis rules and uniqueness.
#include "drawobj/ObjectNameCheck.h"

#include "drawobj/MDrawObjectMgr.h"

namespace drawobj {

namespace {

// Decides whether a typed object name can stand and, where it can't, hands back a message and a
// text to put in its place. The name is stripped of blanks at both ends, tested against the
// parenthesis rule of the channel role if the manager is a program manager, and only then looked
// up for uniqueness. A name refused for its form never gets as far as the lookup.
std::string_view trimSpaces(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

NameCheck refuse(std::string text, const char* message, bool beep = false)
{
    return {false, std::move(text), message, beep};
}

} // namespace

NameCheck checkObjectName(std::string_view typed, const std::string& bound, const MDrawObjectMgr* manager,
                          NameDialogKind kind)
{
    const std::string name(trimSpaces(typed));
    if (name.empty())
        return refuse(std::string(typed), kEmptyNameMessage);
    // Keeping the bound name skips both the form and the uniqueness tests, so it is accepted even
    // where the channel role would refuse it.
    if (!manager || name == bound)
        return {true, name, {}, false};
    if (manager->isProgramManager()) {
        const int role = manager->getChannelRole();
        if (role == 1 && (name.front() != '(' || name.back() != ')')) {
            std::string proposal = name;
            if (proposal.front() != '(')
                proposal.insert(proposal.begin(), '(');
            if (proposal.back() != ')')
                proposal.push_back(')');
            return refuse(proposal, kMergedNameMessage);
        }
        if ((role == 2 || role == 3) && (name.front() == '(' || name.back() == ')')) {
            std::string proposal = name;
            if (proposal.front() == '(')
                proposal.erase(proposal.begin());
            // The name "(" is empty after the erase, and back() on an empty string is undefined.
            if (!proposal.empty() && proposal.back() == ')')
                proposal.pop_back();
            return refuse(proposal, kSeparatedNameMessage);
        }
    } else if (kind == NameDialogKind::ObjectName) {
        return {true, name, {}, false};
    }
    if (!manager->isNameFree(name))
        return refuse(std::string(typed), kNameTakenMessage, true);
    return {true, name, {}, false};
}

} // namespace drawobj
