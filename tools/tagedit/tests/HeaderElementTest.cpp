// HeaderElementTest.cpp -- the header tree's nodes: deep copies and labels that ignore case.
#include <tagedit/HeaderElement.h>

#include <xhdr/xhdr.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Exercises a tree of header nodes through copying, assignment, lookup, erasing and extreme depth.
// The tests build trees with InsertChild, which takes over the child and hands back a raw pointer
// to the node in the tree, then compare pointers, parents and values found through FindChild.
// Leaves come from valueElement, which makes a non-list node holding a single Long.
std::unique_ptr<CHeaderElement> valueElement(const char* label, std::int32_t v)
{
    auto e = std::make_unique<CHeaderElement>(label, false);
    CHeaderValue value(XHDR_LONG, 1);
    value.SetLong(0, v);
    e->SetValue(value);
    return e;
}

TEST(HeaderElementTest, CopyOfAListOfListsIsIndependent)
{
    CHeaderElement top("TOP", true);
    CHeaderElement* inner = top.InsertChild(std::make_unique<CHeaderElement>("Inner", true));
    CHeaderElement* leaf = inner->InsertChild(valueElement("LEAF", 7));
    leaf->SetChangeMark(true);
    leaf->SetSavedValue(CHeaderValue(std::string_view("old")));
    top.SetParent(inner); // whatever the source's parent, a copy starts without one

    const CHeaderElement copy(top);
    EXPECT_EQ(copy.GetParent(), nullptr);
    CHeaderElement* innerCopy = copy.FindChild("INNER");
    ASSERT_NE(innerCopy, nullptr);
    EXPECT_NE(innerCopy, inner);
    EXPECT_EQ(innerCopy->GetParent(), &copy);
    CHeaderElement* leafCopy = innerCopy->FindChild("leaf");
    ASSERT_NE(leafCopy, nullptr);
    EXPECT_EQ(leafCopy->GetParent(), innerCopy);
    EXPECT_EQ(leafCopy->GetValue().GetLong(0), 7);
    // The source leaf had both its change mark and a saved value set above, so defaults here show
    // that this editing state is left behind.
    EXPECT_FALSE(leafCopy->GetChangeMark());
    EXPECT_EQ(leafCopy->GetSavedValue().GetType(), XHDR_END);

    leaf->SetValue(CHeaderValue(XHDR_LONG, 1)); // changing the source leaves the copy alone
    EXPECT_EQ(leafCopy->GetValue().GetLong(0), 7);

    CHeaderElement assigned;
    assigned = *inner;
    EXPECT_TRUE(assigned.IsList());
    // Assignment has to point the copied children at the assigned node; a parent still naming
    // `inner` would tie two separate trees together.
    EXPECT_EQ(assigned.FindChild("Leaf")->GetParent(), &assigned);
}

TEST(HeaderElementTest, LabelsDifferingInCaseAreOneChild)
{
    CHeaderElement list("L", true);
    list.InsertChild(valueElement("Base", 1));
    EXPECT_EQ(list.FindChild("BASE"), list.FindChild("base"));
    ASSERT_NE(list.FindChild("bAsE"), nullptr);

    // A second insert under the same label replaces the child and keeps the first key.
    list.InsertChild(valueElement("BASE", 2));
    ASSERT_EQ(list.GetChildren().size(), 1u);
    EXPECT_EQ(list.GetChildren().begin()->first, "Base");
    EXPECT_EQ(list.FindChild("base")->GetValue().GetLong(0), 2);

    // EraseChild gives back the removed child, or null when no label matches.
    EXPECT_NE(list.EraseChild("bASE"), nullptr);
    EXPECT_TRUE(list.GetChildren().empty());
    EXPECT_EQ(list.EraseChild("base"), nullptr);
}

TEST(HeaderElementTest, ChildrenInLabelOrderWithoutCaseAndAListHoldsNoValue)
{
    CHeaderElement list("L", true);
    for (const char* label : {"b", "A", "c", "B2", "a1"})
        list.InsertChild(valueElement(label, 0));
    std::string order;
    for (const auto& [key, child] : list.GetChildren())
        order += key + " ";
    // Compared without case, "a1" sorts before "b" and "B2"; plain byte order would give "A B2 a1
    // b c " instead.
    EXPECT_EQ(order, "A a1 b B2 c ");

    list.SetValue(CHeaderValue(std::string_view("text")));
    EXPECT_EQ(list.GetValue().GetType(), XHDR_END);
}

TEST(HeaderElementTest, DeepTreeIsCopiedAndDestroyedWithoutRecursion)
{
    auto top = std::make_unique<CHeaderElement>("L0", true);
    CHeaderElement* at = top.get();
    // With "L0" this makes a chain of 200000 nodes, deep enough that one stack frame per level
    // could exhaust the stack.
    for (int depth = 1; depth < 200000; ++depth)
        at = at->InsertChild(std::make_unique<CHeaderElement>("L", true));
    const CHeaderElement copy(*top);
    top.reset();
    EXPECT_NE(copy.FindChild("L"), nullptr);
}

} // namespace
