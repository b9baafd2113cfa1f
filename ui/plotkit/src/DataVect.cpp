// DataVect.cpp -- the data documents and the whole-file side of the graph file.
#include "plotkit/DataVect.h"

#include "plotkit/GraphFile.h"
#include "plotkit/ImageLineData.h"
#include "plotkit/SeriesKinds.h"

#include <os/AtomicFile.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

// Keeps a list of series as a document and moves it to and from a graph file. Adding a series sets
// its back pointer to the document, and the document deletes whatever is still listed when it
// ends, unless the series were detached first. Saving builds the whole file under a temporary name
// and then replaces the target. The open methods share one reading loop and differ in the class
// they create for a profile, in whether they integrate it and in whether they accept other kinds.
IMPLEMENT_DYNCREATE(C2DDataVect, CDocument)
IMPLEMENT_DYNCREATE(CNDataVector, C2DDataVect)

namespace {

std::string fullPath(const char* path)
{
    // A null path counts as an empty one, and when no absolute path can be formed the text is used
    // as given.
    std::error_code ec;
    auto full = std::filesystem::absolute(path ? path : "", ec);
    return ec ? std::string(path ? path : "") : full.string();
}

// Removes a temporary file however the save ends.
struct TempFile {
    std::string path = plotkit::cdf::tempPath();
    ~TempFile()
    {
        if (!path.empty())
            ::unlink(path.c_str());
    }
};

} // namespace

C2DDataVect::C2DDataVect()
{
    // A new document counts as modified until an open or a save succeeds.
    SetModifiedFlag(1);
}

C2DGraphVect* C2DDataVect::pGetGraphVect(const C2DData* series) const
{
    // The cast gives null both for a missing view and for one that holds no graph panes, so either
    // case yields no graph.
    const auto* panes = dynamic_cast<const plotkit::IGraphPanes*>(pGetDataView());
    return panes ? panes->pFindGraphVect(series) : nullptr;
}

C2DGraph* C2DDataVect::pGetGraph(const C2DData* series) const
{
    const auto* panes = dynamic_cast<const plotkit::IGraphPanes*>(pGetDataView());
    return panes ? panes->pFindGraph(series) : nullptr;
}

C2DDataVect::~C2DDataVect()
{
    while (m_data.GetSize() > 0) {
        C2DData* last = m_data.GetAt(m_data.GetUpperBound());
        delete last; // removes itself from the list
        // If the deleted series is still listed, its entry is dropped here; otherwise the loop
        // would delete the same pointer again.
        if (m_data.GetSize() > 0 && m_data.GetAt(m_data.GetUpperBound()) == last)
            m_data.RemoveAt(m_data.GetUpperBound());
    }
}

// The document owns the series from here on, so it must be allocated with new and must not be
// deleted through a second owner.
int C2DDataVect::Add(C2DData* data)
{
    data->vSetDataVect(this);
    return m_data.Add(data);
}

// Only unlinks the series and does not delete it. One that is not listed is ignored.
void C2DDataVect::vRemove(C2DData* data)
{
    for (int i = 0; i < m_data.GetSize(); ++i)
        if (m_data.GetAt(i) == data) {
            m_data.RemoveAt(i);
            return;
        }
}

// Clears the back pointers before emptying the list, so no series still refers to a document that
// no longer lists it. Nothing is deleted.
void C2DDataVect::vDetachData()
{
    for (C2DData* data : m_data)
        data->vRemoveDataVect();
    m_data.RemoveAll();
}

// Runs while the file is still in define mode, between create and endDefine. The position in the
// list becomes the index in the file.
bool C2DDataVect::bWriteAll(int file)
{
    namespace cdf = plotkit::cdf;
    const std::int32_t count = m_data.GetSize();
    if (!cdf::putText(file, cdf::kGlobal, "file_version", "1.0") ||
        !cdf::putInts(file, cdf::kGlobal, "num_data", {&count, 1}))
        return false;
    for (int i = 0; i < count; ++i)
        if (!m_data.GetAt(i)->bSaveCDF(file, i))
            return false;
    return true;
}

BOOL C2DDataVect::OnSaveDocument(const char* path)
{
    namespace cdf = plotkit::cdf;
    const std::string target = fullPath(path);
    if (target.empty() || target.size() > PATH_MAX)
        return 0;
    TempFile temp;
    if (temp.path.empty())
        return 0;
    const int file = cdf::create(temp.path);
    if (file < 0)
        return 0;
    // The result is kept instead of returning at once, so that the file is closed on failure too.
    const bool written = bWriteAll(file);
    const bool ended = cdf::endDefine(file);
    cdf::close(file);
    if (!written || !ended)
        return 0;
    auto bytes = cdf::readBytes(temp.path);
    // The target is not touched before this point, so an earlier failure leaves the existing file
    // as it was.
    if (!bytes || !os::replaceFile(target, *bytes))
        return 0;
    SetModifiedFlag(0);
    return 1;
}

template <class Series>
void C2DDataVect::vReadProfiles(int file, bool integrate, bool otherKinds)
{
    namespace cdf = plotkit::cdf;
    auto count = cdf::getInts(file, cdf::kGlobal, "num_data");
    if (!count || count->size() != 1)
        return;
    for (int i = 0; i < (*count)[0]; ++i) {
        // A hostile count cannot run away: a series index without its header ends the file.
        if (cdf::variable(file, cdf::varName("data_header", i), false) < 0)
            break;
        // Skipped series leave no gap in the document: if index 1 of 0, 1, 2 is skipped, index 2
        // lands at position 1.
        if (!CImageLineData::bIsFileType(file, i)) {
            // The program's own kinds come after the line profiles; other series are skipped.
            if (const plotkit::SeriesKind* kind = otherKinds ? plotkit::recogniseSeries(file, i) : nullptr)
                if (std::unique_ptr<C2DData> other = kind->create(file, i))
                    Add(other.release());
            continue;
        }
        auto* series = new Series(file, i);
        Add(series);
        if (integrate) {
            // A local copy is needed because bIntegrate takes its parameters by non-const
            // reference.
            CSlopeInteg params = series->GetSlopeInteg();
            series->bIntegrate(params);
        }
    }
}

BOOL C2DDataVect::OnOpenDocument(const char* path)
{
    const int file = plotkit::cdf::open(fullPath(path));
    if (file < 0)
        return 0;
    vReadProfiles<CImageLineData>(file, false, true);
    plotkit::cdf::close(file);
    SetModifiedFlag(0);
    // Success means that the file could be opened; the document may still have received no series
    // from it.
    return 1;
}

BOOL CNDataVector::OnOpenDocument(const char* path)
{
    const int file = plotkit::cdf::open(fullPath(path));
    if (file < 0)
        return 0;
    vReadProfiles<CLineData>(file, false, false);
    plotkit::cdf::close(file);
    SetModifiedFlag(0);
    return 1;
}

BOOL CNDataVector::loadDocument(const char* path)
{
    const int file = plotkit::cdf::open(fullPath(path));
    if (file < 0)
        return 0;
    // Unlike OnOpenDocument, this integrates each profile as it is read, with the profile's own
    // parameters.
    vReadProfiles<CLineData>(file, true, false);
    plotkit::cdf::close(file);
    SetModifiedFlag(0);
    return 1;
}
