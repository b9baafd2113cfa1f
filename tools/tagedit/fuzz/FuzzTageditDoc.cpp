// FuzzTageditDoc.cpp -- arbitrary bytes opened as a sample file; what opens is written again in
// memory the way saving does and must open again to the same tree.
#include "HeaderTree.h"
#include "SampleFile.h"

#include <tagedit/TageditDoc.h>

#include <os/ByteOrder.h>
#include <os/FileIo.h>
#include <testkit/MemoryFile.h>
#include <ui/MessageBox.h>

#include <vector>

namespace {

bool sameTree(const CHeaderElement& a, const CHeaderElement& b)
{
    if (a.GetLabel() != b.GetLabel() || a.IsList() != b.IsList() || !(a.GetValue() == b.GetValue()) ||
        a.GetChildren().size() != b.GetChildren().size())
        return false;
    auto x = a.GetChildren().begin();
    auto y = b.GetChildren().begin();
    for (; x != a.GetChildren().end(); ++x, ++y) {
        if (x->first != y->first || !sameTree(*x->second, *y->second))
            return false;
    }
    return true;
}

// Lists without a value below them are not written; the reopened tree lacks them.
void dropEmptyLists(CHeaderElement& list)
{
    std::vector<std::string> empty;
    for (const auto& [key, child] : list.GetChildren()) {
        if (!child->IsList())
            continue;
        dropEmptyLists(*child);
        if (child->GetChildren().empty())
            empty.push_back(key);
    }
    for (const std::string& key : empty)
        list.EraseChild(key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDOK; });
        return true;
    }();
    (void)quiet;
    const testkit::MemoryFile file("fuzz.esd", os::bytesOf(std::span(data, size)));
    if (!file.ok())
        return 0;
    CTageditDoc doc;
    if (!doc.OnOpenDocument(file.path().c_str())) {
        if (!doc.GetRoot().GetChildren().empty())
            __builtin_trap(); // a failed open leaves no part of a tree
        return 0;
    }

    // Save to memory: the scan data, the new extended header and the composed record.
    tagedit::LockedFile locked;
    if (!locked.Open(file.path(), os::LockFile::Kind::Exclusive))
        return 0;
    tagedit::SampleTail tail;
    std::string message;
    if (tagedit::ReadTail(locked.fd.get(), true, tail, message) != tagedit::TailFailure::none)
        __builtin_trap(); // what opened for reading must open for writing
    tagedit::HeaderBuffer buffer = tagedit::HeaderBuffer::Empty();
    if (!tagedit::EncodeTree(doc.GetRoot(), false, buffer))
        return 0; // a value too long to encode
    const std::vector<std::uint8_t> ext = tagedit::PaddedHeader(buffer, doc.GetRoot().GetChildren().empty());
    const tagedit::Record record = tagedit::ComposeRecord(tail, ext);
    std::vector<std::uint8_t> saved(data, data + tail.dataEnd);
    saved.insert(saved.end(), ext.begin(), ext.end());
    saved.insert(saved.end(), record.begin(), record.end());

    const testkit::MemoryFile again("fuzz-saved.esd", os::bytesOf(std::span(saved)));
    CTageditDoc reopened;
    if (!again.ok() || !reopened.OnOpenDocument(again.path().c_str()))
        __builtin_trap();
    CHeaderElement expected(doc.GetRoot());
    dropEmptyLists(expected);
    if (!sameTree(expected, reopened.GetRoot()))
        __builtin_trap();
    return 0;
}
