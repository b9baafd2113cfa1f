// BenchObjects.cpp -- bench_objects [--counts N,...]: for objects laid out in a grid (default 1536
// and 5000 objects, shuffled): the manager's sort by name, beside Python's sorted keyed by (first
// word, number): the same work; the numbering orders by rows and by columns, beside the same
// clustering of the centres written with numpy (k = 1, 2, ... clusters while the cost stays below
// twice the best, each pass one array of every distinct centre against every cluster), checked to
// give the same order (goal: ours ahead); a rename of all from one base name (start number and
// new names); and, with a display,
// the Object Manager pane's rebuild of its objects list (its name sort included; no peer).
// Clock: CPU time of the work alone on both sides (ours: this process's CPU clock; Python's:
// time.process_time in its own process, the objects read before any timing). Statistic: the median
// of 5 rounds after one untimed warm round each, ours and Python's taking turns. Peer:
// objects_peer.py: sorted with a key function, and numpy for the clustering, the forms a Python
// user writes.
#include <benchpeer/CpuClock.h>
#include <benchpeer/PeerProcess.h>
#include <drawobj/MRect.h>
#include <quant/ObjectNameOrder.h>
#include <quant/ObjectOrder.h>
#include <quantwx/InspObjectMgr.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listbox.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Grid {
    std::vector<std::unique_ptr<MRect>> owned;
    objectorder::Objects objects;
};

/// `count` boxes of 30 x 20 in rows of a near-square grid, 40 and 30 pixels apart, with a pixel or
/// two of jitter, in shuffled order.
Grid makeGrid(int count)
{
    Grid grid;
    const int columns = std::max(1, static_cast<int>(std::lround(std::sqrt(count * 2.0))));
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> jitter(-2, 2);
    for (int i = 0; i < count; ++i) {
        const int left = (i % columns) * 40 + jitter(rng), top = (i / columns) * 30 + jitter(rng);
        auto r = std::make_unique<MRect>(CPoint(left, top), CPoint(left + 30, top + 20));
        r->setName("Band " + std::to_string(i + 1));
        grid.objects.push_back(r.get());
        grid.owned.push_back(std::move(r));
    }
    std::shuffle(grid.objects.begin(), grid.objects.end(), rng);
    return grid;
}

double timeOrder(const Grid& grid, bool rows)
{
    objectorder::Objects objects = grid.objects;
    const double start = benchpeer::processCpuMs();
    const bool done = rows ? objectorder::sortByRows(objects) : objectorder::sortByColumns(objects);
    const double ms = benchpeer::processCpuMs() - start;
    return done ? ms : -1;
}

/// The names in the order's numbering, tab-separated, as the peer writes its own.
std::string orderedNames(const Grid& grid, bool rows)
{
    objectorder::Objects objects = grid.objects;
    if (!(rows ? objectorder::sortByRows(objects) : objectorder::sortByColumns(objects)))
        return {};
    std::string names;
    for (MDrawObject* o : objects)
        names += (names.empty() ? "" : "\t") + o->getName();
    return names;
}

class Keeper : public MDrawObjectMgr {
public:
    int addObject(std::unique_ptr<MDrawObject> object, int) override
    {
        m_objects.push_back(std::move(object));
        return 1;
    }
};

/// The manager's name sort of the grid's objects (in their shuffled order), and a rename of all of
/// them from base "Band" with "Band 1" to "Band 10" kept by other objects.
std::pair<double, double> timeNames(const Grid& grid)
{
    Keeper manager;
    for (MDrawObject* o : grid.objects) {
        auto copy =
            std::make_unique<MRect>(CPoint(o->getLeft(), o->getTop()),
                                    CPoint(o->getLeft() + o->getWidth(), o->getTop() + o->getHeight()));
        copy->setName(o->getName());
        manager.addObject(std::move(copy), 0);
    }
    double start = benchpeer::processCpuMs();
    objectorder::sortManagerByName(manager);
    const double sortMs = benchpeer::processCpuMs() - start;

    std::set<std::string> taken;
    for (const auto& o : manager.getObjectList())
        taken.insert(o->getName());
    start = benchpeer::processCpuMs();
    const int first =
        objectorder::firstFreeNumber("Band", manager.getObjectList().size(),
                                     [&](const std::string& name) { return taken.count(name) == 0; });
    int number = first;
    for (const auto& o : manager.getObjectList())
        o->setName("Band " + std::to_string(number++));
    const double renameMs = benchpeer::processCpuMs() - start;
    return {sortMs, renameMs};
}

/// The Object Manager pane's rebuild of its objects list for the grid's objects (in their shuffled
/// order): the manager's name sort and one entry per object. -1 when the list came out wrong.
double timePaneList(const Grid& grid)
{
    Keeper manager;
    for (MDrawObject* o : grid.objects) {
        auto copy =
            std::make_unique<MRect>(CPoint(o->getLeft(), o->getTop()),
                                    CPoint(o->getLeft() + o->getWidth(), o->getTop() + o->getHeight()));
        copy->setName(o->getName());
        manager.addObject(std::move(copy), 0);
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench_objects");
    auto* pane = new InspObjectMgr;
    double ms = -1;
    if (pane->Create(frame, 1, CRect(0, 0, 400, 420))) {
        manager.AddView(pane);
        pane->OnInitialUpdate(); // the type list, every type chosen
        const double start = benchpeer::processCpuMs();
        pane->fillObjectList(true);
        ms = benchpeer::processCpuMs() - start;
        if (pane->Objects()->GetCount() != grid.objects.size())
            ms = -1;
        pane->Destroy(); // leaves the manager before it goes
    }
    frame->Destroy();
    wxTheApp->ProcessIdle();
    return ms;
}

/// Writes the grid's objects for the peer: one a line, name TAB left top width height.
void writeObjects(const Grid& grid, const std::filesystem::path& file)
{
    std::ofstream out(file);
    for (MDrawObject* o : grid.objects)
        out << o->getName() << '\t' << o->getLeft() << ' ' << o->getTop() << ' ' << o->getWidth() << ' '
            << o->getHeight() << '\n';
}

/// Medians of our step and the peer's, after a warm round each, the rounds taking turns; the
/// peer's is negative when it did not run.
std::pair<double, double> inTurns(benchpeer::PeerProcess& peer, const std::string& step,
                                  const std::function<double()>& ours)
{
    ours();
    bool ran = peer.askMs("round " + step) >= 0;
    std::vector<double> mine, theirs;
    for (int round = 0; round < benchpeer::kRuns; ++round) {
        mine.push_back(ours());
        const double ms = peer.askMs("round " + step);
        ran = ran && ms >= 0;
        theirs.push_back(ms);
    }
    return {benchpeer::median(mine), ran ? benchpeer::median(theirs) : -1};
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts = {1536, 5000};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--counts") && i + 1 < argc) {
            counts.clear();
            std::stringstream list(argv[++i]);
            for (std::string item; std::getline(list, item, ',');)
                counts.push_back(std::atoi(item.c_str()));
        } else {
            std::puts("usage: bench_objects [--counts N,...]   (default 1536,5000 objects in a grid)");
            return std::strcmp(argv[i], "--help") ? 2 : 0;
        }
    }
    for (int count : counts)
        if (count < 2 || count > 60000) {
            std::fputs("bench_objects: counts from 2 to 60000\n", stderr);
            return 2;
        }
    // The pane's step needs a display; the other steps run without one.
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    wxApp::SetInstance(new wxApp);
    const bool display = wxEntryStart(wxArgc, wxArgv);
    std::printf("%s; ours and Python's rounds taking turns after a warm round each\n",
                benchpeer::kClockWords);
    for (int count : counts) {
        const Grid grid = makeGrid(count);
        char dir[] = "/tmp/bench_objects.XXXXXX";
        if (!mkdtemp(dir))
            return 1;
        const std::filesystem::path file = std::filesystem::path(dir) / "objects.txt";
        writeObjects(grid, file);
        benchpeer::PeerProcess peer("/usr/bin/python3", {CORVEX_BENCH_PEER, file.string()});
        std::printf("%d objects in a grid\n", count);
        std::vector<double> renames;
        const auto [sortMs, peerSort] = inTurns(peer, "names", [&] {
            const auto [sort, rename] = timeNames(grid);
            renames.push_back(rename);
            return sort;
        });
        std::printf("  sort by name      %10.3f ms | python sorted %8.3f ms", sortMs, peerSort);
        if (peerSort > 0)
            std::printf("  ratio %.2f", sortMs / peerSort);
        std::printf("\n  rename all        %10.3f ms (no peer)\n", benchpeer::median(renames));
        if (display) {
            std::vector<double> panes;
            for (int round = 0; round <= benchpeer::kRuns; ++round)
                panes.push_back(timePaneList(grid));
            panes.erase(panes.begin()); // the warm round
            std::printf("  pane list rebuild %10.3f ms (no peer: the list is more than a sort)\n",
                        benchpeer::median(panes));
        } else {
            std::printf("  pane list rebuild (no display: run under xvfb-run)\n");
        }
        for (bool rows : {true, false}) {
            const char* step = rows ? "rows" : "columns";
            const auto [ours, theirs] = inTurns(peer, step, [&] { return timeOrder(grid, rows); });
            const bool same = peer.ask(std::string("order ") + step) == orderedNames(grid, rows);
            std::printf("  order by %-8s %10.3f ms | numpy clustering %8.3f ms", step, ours, theirs);
            if (theirs > 0) {
                const double ratio = ours / theirs;
                std::printf("  ratio %.2f, goal < 1: %s; %s", ratio, ratio < 1 ? "met" : "NOT met",
                            same ? "the same order" : "ORDERS DIFFER");
            }
            std::printf("\n");
        }
        std::filesystem::remove_all(dir);
    }
    if (display)
        wxEntryCleanup();
    return 0;
}
