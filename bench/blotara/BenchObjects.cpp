// BenchObjects.cpp -- bench_objects [--counts N,...]: for objects laid out in a grid (default 1536
// and 5000 objects, shuffled): the manager's sort by name, beside Python's sorted keyed by (first
// word, number); the numbering orders by rows and by columns, beside Python's sorted keyed by
// (row centre, left) and (column centre, top); a rename of all from one base name (start number
// and new names); and, with a display, the Object Manager pane's rebuild of its objects list (its
// name sort included), beside the same Python sort by name. Prints the times and the ratios.
#include <drawobj/MRect.h>
#include <quant/ObjectNameOrder.h>
#include <quant/ObjectOrder.h>
#include <quantwx/InspObjectMgr.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listbox.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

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
    const auto start = Clock::now();
    const bool done = rows ? objectorder::sortByRows(objects) : objectorder::sortByColumns(objects);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return done ? ms : -1;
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
    auto start = Clock::now();
    objectorder::sortManagerByName(manager);
    const double sortMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    std::set<std::string> taken;
    for (const auto& o : manager.getObjectList())
        taken.insert(o->getName());
    start = Clock::now();
    const int first =
        objectorder::firstFreeNumber("Band", manager.getObjectList().size(),
                                     [&](const std::string& name) { return taken.count(name) == 0; });
    int number = first;
    for (const auto& o : manager.getObjectList())
        o->setName("Band " + std::to_string(number++));
    const double renameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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
        const auto start = Clock::now();
        pane->fillObjectList(true);
        ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (pane->Objects()->GetCount() != grid.objects.size())
            ms = -1;
        pane->Destroy(); // leaves the manager before it goes
    }
    frame->Destroy();
    wxTheApp->ProcessIdle();
    return ms;
}

/// The peer's times in ms by step name, from its "step ms" lines.
std::map<std::string, double> runPeer(const Grid& grid)
{
    std::map<std::string, double> times;
    char dir[] = "/tmp/bench_objects.XXXXXX";
    if (!mkdtemp(dir))
        return times;
    const std::filesystem::path file = std::filesystem::path(dir) / "objects.txt";
    {
        std::ofstream out(file);
        for (MDrawObject* o : grid.objects)
            out << o->getName() << '\t' << o->getLeft() << ' ' << o->getTop() << ' ' << o->getWidth() << ' '
                << o->getHeight() << '\n';
    }
    const std::string command = "/usr/bin/python3 " + std::string(CORVEX_BENCH_PEER) + " " + file.string();
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char line[256], step[64];
        double ms = 0;
        while (std::fgets(line, sizeof line, pipe))
            if (std::sscanf(line, "%63s %lf", step, &ms) == 2)
                times[step] = ms;
        pclose(pipe);
    }
    std::filesystem::remove_all(dir);
    return times;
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
    for (int count : counts) {
        const Grid grid = makeGrid(count);
        const auto peer = runPeer(grid);
        std::printf("%d objects in a grid\n", count);
        const auto [sortMs, renameMs] = timeNames(grid);
        const double peerSort = peer.count("names") ? peer.at("names") : 0;
        std::printf("  sort by name      %10.3f ms | python sorted %8.3f ms", sortMs, peerSort);
        if (peerSort > 0)
            std::printf("  ratio %.2f", sortMs / peerSort);
        std::printf("\n  rename all        %10.3f ms\n", renameMs);
        if (display) {
            const double paneMs = timePaneList(grid);
            std::printf("  pane list rebuild %10.3f ms | python sorted %8.3f ms", paneMs, peerSort);
            if (peerSort > 0 && paneMs >= 0)
                std::printf("  ratio %.2f", paneMs / peerSort);
            std::printf("\n");
        } else {
            std::printf("  pane list rebuild (no display: run under xvfb-run)\n");
        }
        for (bool rows : {true, false}) {
            const double ours = timeOrder(grid, rows);
            const char* step = rows ? "rows" : "columns";
            const double theirs = peer.count(step) ? peer.at(step) : 0;
            std::printf("  order by %-8s %10.3f ms | python sorted %8.3f ms", step, ours, theirs);
            if (theirs > 0)
                std::printf("  ratio %.2f", ours / theirs);
            std::printf("\n");
        }
    }
    if (display)
        wxEntryCleanup();
    return 0;
}
