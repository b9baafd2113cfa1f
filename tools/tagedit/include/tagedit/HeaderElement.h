// HeaderElement.h -- CHeaderElement: one labelled node of the extended header, a list or a value.
#pragma once

#include <tagedit/HeaderValue.h>

#include <ui/Object.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tagedit {

/// Orders labels as ASCII without regard to case, so that two labels differing only in case are
/// one key.
struct LabelLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};

/// Whether two labels name the same child.
bool SameLabel(std::string_view a, std::string_view b) noexcept;

} // namespace tagedit

/// A node of the extended header: a list of labelled children or a single typed value, with the
/// change mark and the replaced value of folder mode. A CObject so that the document's update
/// hints can carry it to the views.
class CHeaderElement : public CObject {
    DECLARE_DYNAMIC(CHeaderElement)
public:
    using Children = std::map<std::string, std::unique_ptr<CHeaderElement>, tagedit::LabelLess>;

    /// An unlabelled value element holding no value (type 63).
    CHeaderElement() = default;
    CHeaderElement(std::string label, bool isList);
    /// Deep copies: the label, the kind, the value and copies of every child, each pointing at its
    /// new list. The copy has no parent, no change mark and no saved value.
    CHeaderElement(const CHeaderElement& other);
    CHeaderElement& operator=(const CHeaderElement& other);
    ~CHeaderElement() override;

    const std::string& GetLabel() const { return m_label; }
    void SetLabel(std::string label) { m_label = std::move(label); }
    bool IsList() const { return m_isList; }

    /// The value of a value element; a list keeps type 63.
    const CHeaderValue& GetValue() const { return m_value; }
    void SetValue(CHeaderValue value);

    const Children& GetChildren() const { return m_children; }
    /// The child labelled `label` (without regard to case), or null.
    CHeaderElement* FindChild(std::string_view label) const;
    /// Enters `child` under its label and returns it. An entry of the same label (without regard to
    /// case) keeps its key and takes the new child; the child it held is destroyed. The child's
    /// parent is set to this list, or null when `parentIsRoot` (the root's children have none).
    CHeaderElement* InsertChild(std::unique_ptr<CHeaderElement> child, bool parentIsRoot = false);
    /// Takes the entry of `label` out of the list; null when there is none.
    std::unique_ptr<CHeaderElement> EraseChild(std::string_view label);

    CHeaderElement* GetParent() const { return m_parent; }
    void SetParent(CHeaderElement* parent) { m_parent = parent; }

    bool GetChangeMark() const { return m_changeMark; }
    void SetChangeMark(bool mark) { m_changeMark = mark; }
    /// The value the latest edit in folder mode replaced; type 63 when the element was created in
    /// folder mode.
    const CHeaderValue& GetSavedValue() const { return m_savedValue; }
    void SetSavedValue(CHeaderValue value) { m_savedValue = std::move(value); }

private:
    void CopyFrom(const CHeaderElement& other);

    std::string m_label;
    bool m_isList = false;
    CHeaderValue m_value;
    Children m_children;
    bool m_changeMark = false;
    CHeaderValue m_savedValue;
    CHeaderElement* m_parent = nullptr;
};
