// MorvelHelp.cpp -- the book's place and the page of each help context.
#include <morvel/MorvelHelp.h>

#include <ui/HelpBook.h>

namespace morvel {

namespace {

struct ContextPage {
    int context;
    const char* page;
};

// The contexts from 142 to 153 are the same numbers as the template ids in NodeDialogs.cpp, so
// changing one side means changing the other.
constexpr ContextPage kPages[] = {
    {134, "dataacq.html"}, {135, "current.html"},   {136, "dacparam.html"}, {142, "cmon.html"},
    {143, "ephv.html"},    {144, "adaq.html"},      {145, "tmpr.html"},     {146, "beam.html"},
    {147, "fltr.html"},    {148, "scan.html"},      {149, "intc.html"},     {151, "allnodes.html"},
    {153, "pdio.html"},    {154, "autofocus.html"},
};

} // namespace

std::filesystem::path HelpBookPath()
{
    return ui::bookBesideProgram(kHelpBookName);
}

std::string HelpPageOf(int context)
{
    // No context is listed twice; one without a row falls through to the empty string.
    for (const ContextPage& p : kPages)
        if (p.context == context)
            return p.page;
    return {};
}

} // namespace morvel
