// FuzzRecordBytes.cpp -- record blocks of any content read into a box and its sub-box; whatever is
// accepted is written again and read back the same.
#include <ledgrid/Ledgrid.h>
#include <ui/MessageBox.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Feeds arbitrary bytes to the record reader of a box that has an int, a string, a virtual control
// and a sub-box, and traps when an accepted block does not survive a round trip. The first input
// byte supplies three options and the rest is the block. An accepted record is written without
// sub-box data, read into a second box declared the same way, and compared by values and by name.
class Sub : public CLedgrid {
public:
    Sub() : CLedgrid(nullptr, 500, 0x1, 0, 0, 0, 0, 0, 0, FALSE, nullptr) { Initialize(); }

protected:
    void OnInitialize(CLedgridWnd*) override { AddStrVariable(&name, 0, 1); }
    std::string name;
};

class Box : public CLedgrid {
public:
    explicit Box(Sub* sub) : CLedgrid(nullptr, 501, 0, 0, 0, 0, 0, 0, 0, FALSE, nullptr), m_sub(sub)
    {
        // Runs here and not in the base constructor, where a virtual call would not reach this
        // class's OnInitialize.
        Initialize();
    }

protected:
    void OnInitialize(CLedgridWnd*) override
    {
        AddIntVariable(&count, 0, 1);
        AddStrVariable(&note, 0, 2);
        AddVirtualControl(3, 2, 1);
        AddSubBox(4, m_sub);
    }
    int count = 0;
    std::string note;
    Sub* m_sub;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDOK; });
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const int withSubs = data[0] & 1;
    Sub sub;
    Box box(&sub);
    // A first byte of 5 passes 1 for withSubs, 0 for bUncommitted and 4, which counts as true, for
    // bNotInDatabase.
    if (!box.DeSerializeNewRecord(data + 1, int(size - 1), withSubs, data[0] & 2, data[0] & 4))
        return 0;
    if (box.GetTotNumItems() != 1)
        __builtin_trap();
    int written = 0;
    if (!box.SerializeRecord(0, nullptr, 0, FALSE, &written, FALSE, TRUE))
        __builtin_trap();
    std::vector<unsigned char> bytes(static_cast<std::size_t>(written));
    if (!box.SerializeRecord(0, bytes.data(), written, FALSE, &written, FALSE, TRUE))
        __builtin_trap();
    Sub sub2;
    Box again(&sub2);
    if (!again.DeSerializeNewRecord(bytes.data(), written, FALSE, FALSE, FALSE) ||
        !again.GetRecord(0)->SameValues(*box.GetRecord(0)) ||
        again.GetRecord(0)->m_strName != box.GetRecord(0)->m_strName)
        __builtin_trap();
    return 0;
}
