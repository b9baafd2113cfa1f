// MessageBoxes.cpp -- the boxes the window layer installs, and those of a program without windows.
#include <tavikcore/MessageBoxes.h>

#include <ui/MessageBoxTypes.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<CMessageBoxes*> g_boxes{nullptr};

} // namespace

int CNoMessageBoxes::Show(const std::string& text, unsigned type)
{
    // One write per box so lines from several threads do not interleave mid-text.
    const std::string line = text + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return ui::defaultAnswer(type);
}

int CNoMessageBoxes::ShowCaptioned(const std::string& text, const std::string&, unsigned type)
{
    return Show(text, type);
}

namespace tavik {

void SetMessageBoxes(CMessageBoxes* boxes)
{
    g_boxes.store(boxes);
}

CMessageBoxes& MessageBoxes()
{
    static CNoMessageBoxes none;
    CMessageBoxes* boxes = g_boxes.load();
    return boxes ? *boxes : none;
}

} // namespace tavik
