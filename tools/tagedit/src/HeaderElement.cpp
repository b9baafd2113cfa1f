// HeaderElement.cpp -- the header tree's nodes: deep copies, case-blind child look-ups, owned children.
#include <tagedit/HeaderElement.h>

#include <vector>

// Each node owns its children in a map ordered by LabelLess, so finding, inserting and erasing all
// treat labels that differ only in ASCII case as one key. Parent pointers are plain back links
// without ownership. Copying and destruction walk the tree with a list of pending nodes, and
// assignment is built on top of the copy.
IMPLEMENT_DYNAMIC(CHeaderElement, CObject)

namespace tagedit {

namespace {

unsigned char folded(char c)
{
    // Plain char may be signed; as unsigned, bytes from 0x80 up sort after ASCII. They are not
    // folded, so accented letters stay distinct by case.
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

} // namespace

bool LabelLess::operator()(std::string_view a, std::string_view b) const noexcept
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = folded(a[i]);
        const unsigned char y = folded(b[i]);
        if (x != y)
            return x < y;
    }
    // With an equal shared part the shorter label comes first: "gain" sorts before "GAINS", while
    // "gain" and "GAIN" precede neither way and so are the same label.
    return a.size() < b.size();
}

bool SameLabel(std::string_view a, std::string_view b) noexcept
{
    return !LabelLess{}(a, b) && !LabelLess{}(b, a);
}

} // namespace tagedit

CHeaderElement::CHeaderElement(std::string label, bool isList) : m_label(std::move(label)), m_isList(isList)
{ }

CHeaderElement::CHeaderElement(const CHeaderElement& other) : CObject()
{
    CopyFrom(other);
}

CHeaderElement& CHeaderElement::operator=(const CHeaderElement& other)
{
    if (this != &other) {
        // The copy is complete before this node changes, so a failed allocation leaves it intact,
        // and `other` may even lie in the subtree that the move into m_children destroys.
        CHeaderElement copy(other);
        m_label = std::move(copy.m_label);
        m_isList = copy.m_isList;
        m_value = std::move(copy.m_value);
        m_children = std::move(copy.m_children);
        // The moved children still name the temporary `copy` as their parent, and it is about to
        // go away.
        for (auto& [key, child] : m_children)
            child->m_parent = this;
        m_changeMark = false;
        m_savedValue = CHeaderValue();
        m_parent = nullptr;
    }
    return *this;
}

CHeaderElement::~CHeaderElement()
{
    // Taken apart level by level, not by recursive destructors, so a deep tree cannot exhaust the
    // stack.
    std::vector<std::unique_ptr<CHeaderElement>> pending;
    for (auto& [key, child] : m_children)
        pending.push_back(std::move(child));
    m_children.clear();
    while (!pending.empty()) {
        std::unique_ptr<CHeaderElement> element = std::move(pending.back());
        pending.pop_back();
        for (auto& [key, child] : element->m_children)
            pending.push_back(std::move(child));
        // Needed before `element` dies: its own destructor would otherwise gather these moved-out
        // null pointers and dereference them.
        element->m_children.clear();
    }
}

// Expects a node without children, since emplace would keep an entry already there. The change
// mark and the saved value are not carried over.
void CHeaderElement::CopyFrom(const CHeaderElement& other)
{
    // Copied with an explicit work list, for the same reason the destructor avoids recursion.
    struct Step {
        const CHeaderElement* from;
        CHeaderElement* to;
    };
    std::vector<Step> work{{&other, this}};
    while (!work.empty()) {
        const Step step = work.back();
        work.pop_back();
        step.to->m_label = step.from->m_label;
        step.to->m_isList = step.from->m_isList;
        step.to->m_value = step.from->m_value;
        for (const auto& [key, child] : step.from->m_children) {
            auto copy = std::make_unique<CHeaderElement>();
            copy->m_parent = step.to;
            CHeaderElement* target = copy.get();
            step.to->m_children.emplace(key, std::move(copy));
            work.push_back({child.get(), target});
        }
    }
}

void CHeaderElement::SetValue(CHeaderValue value)
{
    // On a list the call does nothing and reports nothing.
    if (!m_isList)
        m_value = std::move(value);
}

CHeaderElement* CHeaderElement::FindChild(std::string_view label) const
{
    const auto it = m_children.find(label);
    return it == m_children.end() ? nullptr : it->second.get();
}

CHeaderElement* CHeaderElement::InsertChild(std::unique_ptr<CHeaderElement> child, bool parentIsRoot)
{
    CHeaderElement* raw = child.get();
    raw->m_parent = parentIsRoot ? nullptr : this;
    const auto it = m_children.find(std::string_view(raw->m_label));
    // A child with the same label is destroyed and replaced, but the map key keeps its first
    // spelling: after "Gain", inserting "GAIN" leaves the key "Gain" and the label "GAIN".
    if (it != m_children.end())
        it->second = std::move(child);
    else
        m_children.emplace(raw->m_label, std::move(child));
    return raw;
}

std::unique_ptr<CHeaderElement> CHeaderElement::EraseChild(std::string_view label)
{
    const auto it = m_children.find(label);
    if (it == m_children.end())
        return nullptr;
    // Ownership leaves the map before the entry is erased, so the subtree survives and passes to
    // the caller.
    std::unique_ptr<CHeaderElement> child = std::move(it->second);
    m_children.erase(it);
    return child;
}
