// ScriptedDialogs.h -- element dialogs answered from a script, for tests of the editing commands.
#pragma once

#include <tagedit/HeaderEditor.h>

#include <xhdr/xhdr.h>

#include <deque>
#include <string>
#include <vector>

namespace tagedit_test {

// Answers each dialog with the next scripted label, retrying as the real dialog does while the
// label check refuses it; an exhausted script cancels.
class ScriptedDialogs : public tagedit::ElementDialogs {
public:
    std::deque<std::u16string> labels;
    std::u16string text = u"text";
    bool unicode = false;
    std::u16string numbers = u"1";
    std::uint32_t numberType = XHDR_LONG;
    std::vector<std::string> titles;

    bool label(const CHeaderElement& target, bool isNew, std::u16string& out)
    {
        if (!isNew)
            return true;
        for (;;) {
            if (labels.empty())
                return false;
            out = labels.front();
            labels.pop_front();
            if (tagedit::CheckLabel(target, out))
                return true;
        }
    }
    bool AskString(const CHeaderElement& target, bool isNew, bool viewOnly, std::u16string& l,
                   std::u16string& t, bool& u) override
    {
        if (viewOnly || !label(target, isNew, l))
            return false;
        t = text;
        u = unicode;
        return true;
    }
    bool AskBoolean(const CHeaderElement& target, bool isNew, bool viewOnly, std::u16string& l,
                    bool& v) override
    {
        v = false;
        return !viewOnly && label(target, isNew, l);
    }
    bool AskNumber(const CHeaderElement& target, bool isNew, bool viewOnly, std::u16string& l,
                   CHeaderValue& v) override
    {
        return !viewOnly && label(target, isNew, l) && v.FromText(numbers, numberType).ok;
    }
    bool AskLabel(const CHeaderElement& target, const std::string& title, std::u16string& l) override
    {
        titles.push_back(title);
        if (labels.empty())
            return false;
        l = labels.front();
        labels.pop_front();
        return tagedit::CheckLabel(target, l);
    }
};

} // namespace tagedit_test
