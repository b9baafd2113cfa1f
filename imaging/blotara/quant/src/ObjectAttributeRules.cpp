// ObjectAttributeRules.cpp -- the name rules, the guarded rotation and the point rows of the
// Object Attributes pane.
#include "quant/ObjectAttributeRules.h"

#include "quant/BLOTARA41MDrawObjectMgr.h"

#include <drawobj/MGrid.h>
#include <drawobj/MGroup.h>
#include <os/Numbers.h>

namespace objectattr {

namespace {

// Decides what the pane may do with an object: whether a typed name is accepted, whether a
// rotation stays inside the image, and which rows list its points. decideName renames nothing
// itself; it returns an outcome with the text for the field, and a refusal adds a message and, for
// wrong parentheses, a corrected name. rotateWithin does change the object, but turns it back when
// it ends outside.
bool inParentheses(const std::string& name)
{
    return !name.empty() && name.front() == '(' && name.back() == ')';
}

std::string trimmedSpaces(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

NameDecision refused(const char* message, std::string fieldText, bool beep = false)
{
    NameDecision d;
    d.outcome = NameOutcome::Refused;
    d.message = message;
    d.beep = beep;
    d.fieldText = std::move(fieldText);
    return d;
}

} // namespace

NameDecision decideName(const MDrawObjectMgr& manager, std::string_view field, const std::string& current,
                        const std::string& labelText)
{
    // Another kind of manager gives null here; then neither the parentheses rules nor the name
    // check apply, and an entry that is not blank becomes a rename.
    const auto* program = dynamic_cast<const BLOTARA41MDrawObjectMgr*>(&manager);
    const int role = program ? program->getChannelRole() : BLOTARA41MDrawObjectMgr::kSingleImage;
    // A channel of a dual image must not rename what the merged display owns, whatever was typed.
    if (program && role != BLOTARA41MDrawObjectMgr::kSingleImage &&
        role != BLOTARA41MDrawObjectMgr::kMerged && inParentheses(current))
        return refused(kMergedRenameRefused, current);
    const std::string entered = trimmedSpaces(field);
    if (entered.empty()) {
        NameDecision d;
        d.fieldText = labelText;
        return d;
    }
    if (program) {
        if (role == BLOTARA41MDrawObjectMgr::kMerged) {
            // A merged name needs both parentheses. Typing (Band is refused with (Band) as the
            // field text, and entering that text passes this step.
            std::string candidate = entered;
            if (candidate.front() != '(')
                candidate.insert(candidate.begin(), '(');
            if (candidate.back() != ')')
                candidate.push_back(')');
            if (candidate != entered)
                return refused(kMergedName, candidate);
        } else if (role == 2 || role == 3) {
            // At most one parenthesis comes off each end: ((A)) is refused with (A), which is
            // refused in turn with A.
            std::string candidate = entered;
            if (!candidate.empty() && candidate.front() == '(')
                candidate.erase(0, 1);
            if (!candidate.empty() && candidate.back() == ')')
                candidate.pop_back();
            if (candidate != entered)
                return refused(kSeparatedName, candidate);
        }
        // Entering the name the object already has is no clash with itself.
        if (entered != current && !manager.isNameFree(entered))
            return refused(kNameTaken, labelText, true);
    }
    NameDecision d;
    d.outcome = NameOutcome::Rename;
    d.name = entered;
    d.fieldText = entered;
    return d;
}

bool rotateWithin(MDrawObject& object, int degrees, const CRect& image)
{
    object.setPivot(nullptr);
    object.rotateDegrees(-degrees);
    // Made visible for the inside test only; the former state is put back whether or not the turn
    // is kept.
    const BOOL previous = object.setVisible(TRUE);
    const bool inside = object.isInsideRect(image);
    if (!inside)
        object.rotateDegrees(degrees);
    object.setVisible(previous);
    return inside;
}

const char* pointCaption(const MDrawObject& object)
{
    return dynamic_cast<const MGroup*>(&object) ? kElementsCaption : kPointsCaption;
}

std::vector<std::string> pointRows(MDrawObject& object)
{
    std::vector<std::string> rows;
    if (auto* group = dynamic_cast<MGroup*>(&object)) {
        for (const auto& member : group->members())
            if (member)
                rows.push_back(member->getName());
        return rows;
    }
    // The number comes from the rows already there, so a null point skipped below leaves no gap.
    const auto row = [&rows](int x, int y) {
        rows.push_back(os::format("%4d %5d %5d", static_cast<int>(rows.size()) + 1, x, y));
    };
    // A grid is listed by the four corners of its bounding rectangle, not by its points.
    if (dynamic_cast<MGrid*>(&object)) {
        CRect r;
        object.getBoundingRect(r);
        row(r.left, r.top);
        row(r.right, r.top);
        row(r.left, r.bottom);
        row(r.right, r.bottom);
        return rows;
    }
    for (CPoint* point : object.getPoints())
        if (point) {
            const CPoint at = object.localToImage(*point);
            row(at.x, at.y);
        }
    return rows;
}

} // namespace objectattr
