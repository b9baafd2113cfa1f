// SampleDataViewTest.cpp -- the sample-data view under the run image view, fed a recorded seeded
// run through the run document: its picture with four traces, its states and readings, the pin
// and refresh timer; the electropherogram range dialog; the status bar's run-time panes and its
// run-length change.
#include <tavikui/ElectrophrgrmDlg.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/RunFileSet.h>
#include <tavikcore/StatusBarView.h>
#include <tavikcore/ViewSlot.h>
#include <tavikcore/RunImageParameters.h>
#include <tavikui/RunImageView.h>
#include <tavikcore/RunTimePanes.h>
#include <tavikcore/TavikDoc.h>
#include <tavikui/TavikStatusBar.h>
#include <tavikui/ZQESDView.h>

#include <os/Clock.h>
#include <os/FileIo.h>
#include <os/Profile.h>
#include <os/Regstore.h>
#include <os/Registry.h>
#include <plotkit/LineData.h>
#include <pktcodec/Pktcodec.h>
#include <sampleio/Sampleio.h>
#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>

#include "FakeLink.h"
#include "FakeViews.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <random>
#include <sstream>
#include <fstream>
#include <filesystem>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

namespace {

// The sizes of the recorded run, shared by the recording, its packets and the checks on the
// traces.
constexpr int kCaps = 96;
constexpr int kScans = 900;

// Adding 100 and dropping the first digit pads the number to two places: 5 gives "105" and then
// "S05". This holds for capillaries 0 to 99. The recording and the document both take their file
// names from here, so they must agree.
std::string stem(int c)
{
    return "S" + std::to_string(100 + c).substr(1);
}

// A seeded recording: per capillary and channel a baseline with noise and peaks of random heights
// at random scans, as the instrument sends them (one forward line, four channels interleaved).
class RecordedRun {
public:
    // Fills the table one capillary and channel at a time: a flat baseline, then 14 peaks, then
    // noise on every scan.
    RecordedRun() : m_values(std::size_t(kScans) * kCaps * 4)
    {
        // The fixed seed makes every run of the test draw the same data. The reference picture
        // rests on it, so another seed, range or order of draws needs a new picture.
        std::mt19937 gen(5150);
        std::uniform_int_distribution<int> noise(0, 40), at(60, kScans - 40), height(400, 2600);
        std::vector<double> v(static_cast<std::size_t>(kScans));
        for (int c = 0; c < kCaps; ++c) {
            for (int k = 0; k < 4; ++k) {
                // The baselines are 300, 360, 420 and 480, which keeps the four channels apart
                // even where no peak stands.
                std::fill(v.begin(), v.end(), 300.0 + 60.0 * k);
                for (int p = 0; p < 14; ++p) {
                    const int centre = at(gen), h = height(gen);
                    // A peak is added on 12 scans either side of its centre. There the factor is
                    // exp(-8), so even a height of 2600 adds less than one count and the cut does
                    // not show.
                    for (int n = std::max(0, centre - 12); n < std::min(kScans, centre + 13); ++n)
                        v[std::size_t(n)] += h * std::exp(-double((n - centre) * (n - centre)) / 18.0);
                }
                // The sum fits 16 bits even if all 14 peaks fell on one scan: 14 * 2600 + 480 + 40
                // = 36920.
                for (int n = 0; n < kScans; ++n)
                    m_values[index(n, c, k)] = std::uint16_t(v[std::size_t(n)] + noise(gen));
            }
        }
    }
    std::uint16_t value(int n, int c, int k) const { return m_values[index(n, c, k)]; }

    // Builds the packet for one scan by writing the header fields at their offsets and then the
    // intensities. Nothing is kept between calls, so packets can be made in any order.
    CPktcodec packet(int n) const
    {
        CPktcodec pkt;
        std::byte* p = pkt.GetDataPacket();
        // Stores a 16-bit value with the low byte first whatever the host's byte order is; the
        // offsets below count bytes from the start of the packet.
        auto put16 = [p](std::size_t off, std::uint16_t v) {
            os::storeLE16(std::span<std::byte>(p + off, 2), 0, v);
        };
        put16(0, 0x1124);
        put16(2, 0x2357);
        put16(24, CPktcodec::kScanDataType);
        // For 96 capillaries this comes to 57 + 192 + 768 = 1017. The last term is two bytes for
        // each of the 384 intensities.
        put16(30, std::uint16_t(57 + 192 + 2 * kCaps * 4));
        // Scans are counted from 0 in the table but from 1 in the packet, so the last one is
        // stored as 900.
        put16(60, std::uint16_t(n + 1));
        p[74] = std::byte{'F'};
        put16(76, kCaps);
        put16(78, 1);
        p[80] = std::byte{4};
        p[81] = std::byte{4};
        p[82] = std::byte{1};
        for (int c = 0; c < kCaps; ++c) {
            // These words run backwards: capillary 0 goes to offset 279 and capillary 95 to offset
            // 89.
            put16(89 + 2 * std::size_t(95 - c), 2000);
            for (int k = 0; k < 4; ++k)
                pkt.SetRawIntensity(std::size_t(4 * c + k), value(n, c, k));
        }
        return pkt;
    }

    /// Writes the whole run as the scan controller does and closes it.
    bool write(const std::string& folder) const
    {
        // The prefixes are set before Open and use the same stems the fixture gives to the
        // document's file set; otherwise the document would look for other files.
        Sampleio w;
        for (int c = 0; c < kCaps; ++c)
            w.SetCapFilePrefix(c, stem(c).c_str());
        // One header more than there are capillaries, each carrying the capillary count.
        std::vector<ZQCapFileInfo> headers(kCaps + 1);
        for (auto& h : headers)
            h.numCapillaries = kCaps;
        if (!w.Open(folder.c_str(), 1, 0, 1, headers.data()))
            return false;
        for (int n = 0; n < kScans; ++n) {
            CPktcodec pkt = packet(n);
            if (w.Write(pkt, 1) != 1)
                return false;
        }
        // The files are closed before the function reports success, so a test can read the whole
        // run at once.
        w.Close();
        return true;
    }

private:
    // The order is scan, then capillary, then channel, so one scan takes 96 * 4 = 384 values and
    // scan 1 starts at 384. The constructor and value() both go through here and cannot disagree
    // on the layout.
    static std::size_t index(int n, int c, int k)
    {
        return (std::size_t(n) * kCaps + std::size_t(c)) * 4 + std::size_t(k);
    }
    std::vector<std::uint16_t> m_values;
};

// Keeps every switch of the scan display in order, so a test can compare the whole list and also
// see that no call was made.
class ScanDisplayLink : public FakeLink {
public:
    std::vector<BOOL> scanDisplayCalls;
    void SetScanDisplay(BOOL on) override { scanDisplayCalls.push_back(on); }
};

// The main frame's side of the run document, through the run image panes; the traces keep their
// intensities (no normalising).
class SampleDataPane : public FakeViews {
public:
    // Stays null until open() has built the view; up to then the hooks go to the empty view slot.
    CZQESDView* view = nullptr;
    int loads = 0;
    void GetChannelBoxes(BOOL ticked[4]) override { page().GetChannelBoxes(ticked); }
    void GetTraceSwitches(BOOL& separation, BOOL& normalise) override
    {
        separation = FALSE;
        normalise = FALSE;
    }
    void ShowElectropherogram(std::vector<CElectropherogramTrace> traces,
                              const std::vector<int>& channels) override
    {
        // Counts the electropherograms that reach the view, which is how the pin test tells a
        // reload from a click without effect.
        ++loads;
        page().ShowElectropherogram(std::move(traces), channels);
    }
    void SetDisplayState(int id) override { page().SetDisplayState(id); }
    void ShowInstrumentStatus(const int* readings, float temperature) override
    {
        page().ShowInstrumentStatus(readings, temperature);
    }
    BOOL IsSelectingCapillaries() override { return page().IsSelectingCapillaries(); }
    void ClearCapillarySelection() override { page().ClearCapillarySelection(); }

private:
    // All hooks go through here, so the document may call them before the view exists.
    CSampleDataView& page()
    {
        return view ? static_cast<CSampleDataView&>(*view) : CViewSlot<CSampleDataView>::None();
    }
};

class SampleData : public ui::testing::GuiTest {
protected:
    // Sets the static state first, then the hooks, and creates the document last, so nothing left
    // by an earlier test reaches it.
    void SetUp() override
    {
        GuiTest::SetUp();
        Sampleio::SetInstrumentType(kInstrument96);
        CBrickScanState::NotUsedCounters().fill(0);
        CTavikDoc::ms_nUsableCapillaries = -1;
        CProtocolOptions::Get().m_naDisabledCapillaries.assign(kCaps, 0);
        CTavikDoc::SetViews(&pane);
        CTavikDoc::SetLink(&link);
        doc = std::make_unique<CTavikDoc>();
        doc->m_nCapillaries = kCaps;
        doc->InitRunHeaders();
        for (int c = 0; c < kCaps; ++c)
            doc->GetRunFileSet()->SetFileStem(c, stem(c));
        // Names the folder without making it. Tests that need a recording write it there before
        // they open the view.
        doc->m_csRunFolder = (root / "P1Run01").string();
        const char* bases[4] = {"A", "C", "G", "T"};
        for (int k = 0; k < 4; ++k)
            pane.plate.csBase[k] = bases[k];
    }
    // The view was given a bare pointer to the document, so the GUI is torn down before the
    // document goes. The hooks are cleared last, while pane and link still exist.
    void TearDown() override
    {
        GuiTest::TearDown();
        doc.reset();
        CTavikDoc::SetViews(nullptr);
        CTavikDoc::SetLink(nullptr);
    }

    // The run image tab: the brick display above, the sample-data view below, wired as the main
    // frame wires them.
    void open()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Run Image", wxPoint(0, 0), wxDefaultSize);
        frame->SetClientSize(900, 640);
        runImage = new CRunImageView;
        // A CRect takes left, top, right and bottom, while SetSize further down takes a width and
        // a height; that is why the lower view ends at 640 here and is 380 high there.
        ASSERT_TRUE(runImage->Create(frame, 59648, CRect(0, 0, 900, 260)));
        view = new CZQESDView;
        ASSERT_TRUE(view->Create(frame, 59649, CRect(0, 260, 900, 640)));
        ASSERT_TRUE(view->CreateGraphView(doc.get()));
        // The view starts in the state without samples. It is set before pane.view and the
        // callbacks below, so none of them sees this first change.
        view->SetDisplayState(IDS_NO_RUNNING_SAMPLES, -1);
        pane.view = view;
        view->m_pRunImageView = runImage;
        view->m_pRunImageParameters = &parameters;
        // The two views know each other through these callbacks. The sample-data view allows or
        // forbids brick selection; a chosen brick sends its capillary number back as the display
        // state, and loading goes to the document, which returns the traces through the pane.
        view->allowBrickSelection = [this](BOOL allow) { runImage->GetBrickCtrl()->EnableSelection(allow); };
        runImage->onShowCapillary = [this](int number) { view->SetDisplayState(number, 0); };
        runImage->onLoadElectropherogram = [this] { return doc->LoadElectropherogram(); };
        frame->Show();
        pump();
        // Gives both views their sizes again once the frame is shown: 260 and 380 fill the 640 of
        // the client area. The second pump lets the layout settle before a test measures or
        // clicks.
        runImage->SetSize(0, 0, 900, 260);
        view->SetSize(0, 260, 900, 380);
        pump();
    }
    wxWindow* item(int id) const { return view->GetDlgItem(id); }
    // The number of graph panes now shown; 0 means that no electropherogram is on display.
    int paneCount() const { return view->GetGraphView()->GetSubviews().GetSize(); }

    testkit::TempRoot root;
    SampleDataPane pane;
    ScanDisplayLink link;
    CRunImageParameters parameters;
    // Held by pointer so that SetUp can create it after the static state is set and TearDown can
    // end it before the hooks are cleared.
    std::unique_ptr<CTavikDoc> doc;
    // The windows are plain pointers, since wxWidgets deletes child windows along with their
    // parent.
    wxFrame* frame = nullptr;
    CRunImageView* runImage = nullptr;
    CZQESDView* view = nullptr;
};

TEST_F(SampleData, RecordedRunShowsFourTracesOfTheSelectedCapillary)
{
    const RecordedRun run;
    ASSERT_TRUE(run.write(doc->m_csRunFolder));
    open();
    // Bricks cannot be chosen in the state open() leaves, so the select state has to come before
    // SelectBrick.
    view->SetDisplayState(IDS_SELECT_CAPILLARY, 0);
    CBrickListCtrl& bricks = *runImage->GetBrickCtrl();
    ASSERT_TRUE(bricks.IsSelectionEnabled()) << "selecting capillaries allows brick selection";
    EXPECT_TRUE(view->IsCapillarySelectionActive());

    const int brick = 20;
    // Bricks and capillaries are numbered differently, so the expected data is found through the
    // control's own mapping. The document counts the selected capillary from 1, hence the + 1
    // below.
    const int capillary = CBrickListCtrl::BrickToCapillary(brick);
    bricks.SelectBrick(brick, 0, -1);
    pump();
    // If the selection fails, the last message box is printed, which usually tells why the load
    // was refused.
    ASSERT_EQ(bricks.GetSelectedBrick(), brick) << (messages.empty() ? "" : messages.back());
    EXPECT_EQ(doc->m_nSelectedCapillary, capillary + 1);
    EXPECT_EQ(ui::windowText(item(CZQESDView::IDC_WELL)), Sampleio::GetCapFileSuffix(capillary, true));
    EXPECT_TRUE(item(CZQESDView::ID_ZOOM_IN)->IsEnabled());

    // One pane with the four channels, each trace the recorded channel of that capillary.
    ASSERT_EQ(paneCount(), 1);
    const CTavikGraphView& graph = *view->GetGraphView();
    EXPECT_EQ(graph.m_naTraceChannels, (std::vector<int>{0, 1, 2, 3}));
    C2DGraphVect* graphs = graph.GetSubviews()[0]->GetDocument();
    ASSERT_EQ(graphs->GetSize(), 4);
    for (int k = 0; k < 4; ++k) {
        const auto* data = dynamic_cast<const CLineData*>(graphs->GetAt(k)->pGetData());
        ASSERT_NE(data, nullptr);
        // Checked with ASSERT because the loop below reads the values through a plain pointer and
        // must not pass their end.
        ASSERT_EQ(data->iGetNumPts(), kScans);
        EXPECT_EQ(data->GetXUnits(), "Time");
        EXPECT_EQ(data->GetYUnits(), "Intensity");
        // A step of 97 samples ten scans, 0 to 873, in each channel. That is enough to catch a
        // wrong capillary, channel or scan offset.
        for (int n = 0; n < kScans; n += 97)
            ASSERT_EQ(data->pGetYValues()[n], run.value(n, capillary, k)) << "channel " << k << " scan " << n;
    }
    pump();
    // Taken after a pump so that the traces are painted. The picture covers the view alone, not
    // the bricks above it.
    expectMatchesReference(capture(view), CORVEX_TEST_DATA "/sample-data-view.png");
    expectLegible(frame);

    // Channel 2 off, then Update: three traces, channel 2 left out.
    dynamic_cast<wxCheckBox*>(item(CZQESDView::IDC_CHANNEL1 + 1))->SetValue(false);
    click(item(CZQESDView::IDC_UPDATE), wxPoint(10, 8));
    pump();
    EXPECT_EQ(view->GetGraphView()->m_naTraceChannels, (std::vector<int>{0, 2, 3}));
    ASSERT_EQ(paneCount(), 1);
    EXPECT_EQ(view->GetGraphView()->GetSubviews()[0]->GetDocument()->GetSize(), 3);
    // Without the pin the Update button comes up again after its click.
    EXPECT_FALSE(view->IsUpdateHeldDown());
}

TEST_F(SampleData, StatesReadingsAndTheFixedRange)
{
    open();
    struct Case {
        int state;
        const char* message;
        BOOL selection, brickSelection;
        std::vector<BOOL> scanDisplay;
    };
    // The last column lists the scan display calls expected: off without samples, on while
    // waiting, and none for the select state. The select case has to stay last, because the checks
    // after the loop need selection still active.
    const Case cases[] = {
        {IDS_NO_RUNNING_SAMPLES, "No running samples.", FALSE, FALSE, {FALSE}},
        {IDS_WAITING_FOR_SCANNING, "Waiting for start of scanning...", FALSE, FALSE, {TRUE}},
        {IDS_SELECT_CAPILLARY,
         "Select the desired capillary by clicking one of the buttons above.",
         TRUE,
         TRUE,
         {}},
    };
    // Both hooks are set after open(), so the first state change there is not counted. runEnds
    // adds up the mode passed in, and the single end of a run in the loop passes 1.
    int warningsCleared = 0, runEnds = 0;
    view->clearWarningFlags = [&] { ++warningsCleared; };
    view->onNoRunningSamples = [&](int mode) { runEnds += mode; };
    for (const Case& c : cases) {
        // Cleared before capillary 5 is shown, so the list compared below would also reveal a call
        // made by that step.
        link.scanDisplayCalls.clear();
        // Every case starts from a shown capillary with its controls enabled. Otherwise the checks
        // for cleared text and disabled controls would pass without the state doing anything.
        view->SetDisplayState(5, 0);
        EXPECT_EQ(doc->m_nSelectedCapillary, 5);
        EXPECT_TRUE(item(CZQESDView::IDC_UPDATE)->IsEnabled());
        // A run's first electropherogram found the trailer missing; only a cleared display lets
        // the next run's first one expect it again.
        doc->m_bTrailerExpected = FALSE;
        view->SetDisplayState(c.state, 1);
        EXPECT_EQ(doc->m_bTrailerExpected, c.state == IDS_NO_RUNNING_SAMPLES) << c.state;
        EXPECT_EQ(view->GetGraphView()->m_csMessage, c.message);
        EXPECT_EQ(doc->m_nSelectedCapillary, 0);
        EXPECT_EQ(ui::windowText(item(CZQESDView::IDC_WELL)), "");
        for (int id : {1190, 1191, 1192, 1193, 1078, 32772, 32773})
            EXPECT_FALSE(item(id)->IsEnabled()) << c.state << " control " << id;
        EXPECT_EQ(view->IsCapillarySelectionActive(), c.selection) << c.state;
        EXPECT_EQ(runImage->GetBrickCtrl()->IsSelectionEnabled(), c.brickSelection) << c.state;
        EXPECT_EQ(link.scanDisplayCalls, c.scanDisplay) << c.state;
        EXPECT_EQ(paneCount(), 0);
    }
    // Asked through the pane, as the document does, to show that its hooks reach the same view.
    EXPECT_TRUE(pane.IsSelectingCapillaries());
    pane.ClearCapillarySelection();
    EXPECT_FALSE(view->IsCapillarySelectionActive());
    pane.SetDisplayState(IDS_WAITING_FOR_SCANNING);
    EXPECT_EQ(view->GetGraphView()->m_csMessage, "Waiting for start of scanning...");
    EXPECT_EQ(warningsCleared, 1);
    EXPECT_EQ(runEnds, 1);

    // A 96-capillary instrument shows two readings.
    wxListCtrl* readings = view->GetReadingsList();
    ASSERT_NE(readings, nullptr);
    EXPECT_TRUE(readings->IsShown());
    EXPECT_FALSE(item(CZQESDView::IDC_READINGS4)->IsShown());
    ASSERT_EQ(readings->GetColumnCount(), 2);
    // Four values are passed, but this instrument has two columns: the first shows 650, the second
    // is the mark for no reading and the rest are not shown.
    const std::uint32_t values[4] = {650, 0xFFFFFFFFu, 1, 2};
    view->ShowInstrumentStatus(values, 36.456);
    EXPECT_EQ(readings->GetItemText(0, 0), "650");
    EXPECT_EQ(readings->GetItemText(0, 1), "");
    EXPECT_EQ(view->GetTemperatureList()->GetItemText(0, 0), "36.46");
    // The link's hooks reach the same cells: a reading of -1 has all bits set.
    const int linkReadings[4] = {-1, 710, 0, 0};
    pane.ShowInstrumentStatus(linkReadings, 41.5f);
    EXPECT_EQ(readings->GetItemText(0, 0), "");
    EXPECT_EQ(readings->GetItemText(0, 1), "710");
    EXPECT_EQ(view->GetTemperatureList()->GetItemText(0, 0), "41.50");
    // Null readings empty the cells, so the 710 from the call before must not stay behind.
    pane.ShowInstrumentStatus(nullptr, -1000.0f);
    EXPECT_EQ(readings->GetItemText(0, 1), "");
    EXPECT_EQ(view->GetTemperatureList()->GetItemText(0, 0), "");
    // Half a degree off the mark for no temperature, so it has to be shown as a number.
    view->ShowInstrumentStatus(values, -1000.5);
    EXPECT_EQ(view->GetTemperatureList()->GetItemText(0, 0), "-1000.50");

    // Without autoscale the y axis takes the fixed range at the next rebuild.
    CElectropherogramRange range;
    range.m_bAutoscale = FALSE;
    range.m_nMinimum = 100;
    range.m_nMaximum = 900;
    // Set before ShowTraces, because the range is taken when the graph is built.
    view->GetGraphView()->m_pRange = &range;
    CElectropherogramTrace trace;
    // The values reach from 0 to 5000, well outside 100 to 900, so the axis limits below cannot
    // have come from the data.
    trace.values = {0, 5000, 20, 30};
    view->GetGraphView()->ShowTraces({trace}, {2});
    ASSERT_EQ(paneCount(), 1);
    const CDblRange y = view->GetGraphView()->GetSubviews()[0]->GetDocument()->GetYRange();
    EXPECT_EQ(y.dGetMin(), 100);
    EXPECT_EQ(y.dGetMax(), 900);
    view->GetGraphView()->SelectAllGraphs();
    EXPECT_EQ(paneCount(), 0);
    expectLegible(frame);
}

TEST_F(SampleData, PinHoldsUpdateDownAndTheTimerReloads)
{
    const RecordedRun run;
    ASSERT_TRUE(run.write(doc->m_csRunFolder));
    open();
    // Set before the pin is clicked, since pinning takes the refresh interval from here; -1
    // further down means that no refresh is running.
    parameters.m_nUpdateFrequency = 7;
    view->SetDisplayState(IDS_SELECT_CAPILLARY, 0);
    runImage->GetBrickCtrl()->SelectBrick(3, 0, -1);
    pump();
    // Selecting the brick makes the first load, and the later counts build on it.
    ASSERT_EQ(pane.loads, 1);

    click(view->GetPinButton(), wxPoint(5, 5));
    pump();
    ASSERT_TRUE(view->GetPinButton()->IsPinned());
    EXPECT_TRUE(view->IsUpdateHeldDown());
    EXPECT_EQ(view->GetRefreshInterval(), 7);
    EXPECT_TRUE(view->GetGraphView()->IsInNullMode());

    click(item(CZQESDView::IDC_UPDATE), wxPoint(10, 8));
    pump();
    EXPECT_EQ(pane.loads, 1) << "pinned, Update only stays down";
    EXPECT_TRUE(view->IsUpdateHeldDown());
    // The timer handler is called directly, so the test need not wait for the interval.
    view->OnTimer(CZQESDView::kRefreshTimer);
    EXPECT_EQ(pane.loads, 2) << "the timer reloads while capillaries are selected";

    // Zoom In unpins first.
    click(item(CZQESDView::ID_ZOOM_IN), wxPoint(10, 8));
    pump();
    EXPECT_FALSE(view->GetPinButton()->IsPinned());
    EXPECT_EQ(view->GetRefreshInterval(), -1);
    EXPECT_FALSE(view->IsUpdateHeldDown());
    EXPECT_TRUE(view->GetGraphView()->IsInZoomMode());
    // Outside the select state the timer must not reload, so the count stays at 2.
    view->SetDisplayState(IDS_WAITING_FOR_SCANNING, 0);
    view->OnTimer(CZQESDView::kRefreshTimer);
    EXPECT_EQ(pane.loads, 2);
    expectLegible(frame);
}

TEST_F(SampleData, FourReadingsOn384CapillariesAndEvenGroupGaps)
{
    // Changed before open(), because the view decides on two or four readings from the instrument
    // type when it is built.
    Sampleio::SetInstrumentType(kInstrument384);
    open();
    wxListCtrl* readings = view->GetReadingsList();
    ASSERT_NE(readings, nullptr);
    EXPECT_EQ(readings->GetId(), CZQESDView::IDC_READINGS4);
    EXPECT_TRUE(readings->IsShown());
    EXPECT_FALSE(item(CZQESDView::IDC_READINGS2)->IsShown());
    ASSERT_EQ(readings->GetColumnCount(), 4);
    const std::uint32_t values[4] = {600, 610, 620, 630};
    view->ShowInstrumentStatus(values, 20.0);
    EXPECT_EQ(readings->GetItemText(0, 3), "630");

    // Wider: the four groups stand with equal gaps right of the pin, the last gap included.
    frame->SetClientSize(1240, 640);
    // As wide as the new client area, which gives the gaps room to grow.
    view->SetSize(0, 260, 1240, 380);
    pump();
    auto left = [&](int id) { return item(id)->GetPosition().x; };
    // GetRight() is the last pixel inside a control, so + 1 gives the first one after it, and left
    // minus right is the exact number of free pixels.
    auto right = [&](int id) { return item(id)->GetRect().GetRight() + 1; };
    // The gap after the pin is the measure for the others. The inner gaps must equal it to the
    // pixel, while the one at the right edge may differ by up to 3.
    const int gap = left(CZQESDView::IDC_PMT_LABEL) - (view->GetPinButton()->GetRect().GetRight() + 1);
    EXPECT_GT(gap, 20);
    EXPECT_EQ(left(CZQESDView::IDC_TEMPERATURE_LABEL) - right(CZQESDView::IDC_VOLTS), gap);
    EXPECT_EQ(left(CZQESDView::ID_ZOOM_IN) - right(CZQESDView::IDC_CELSIUS), gap);
    EXPECT_EQ(left(CZQESDView::IDC_CHANNEL_LABEL) - right(CZQESDView::ID_ZOOM_OUT), gap);
    EXPECT_NEAR(view->GetClientSize().x - right(CZQESDView::IDC_CHANNEL1 + 3), gap, 3);
    // The graph lies below the control row and fills the rest.
    const wxRect graph = view->GetGraphView()->GetRect();
    EXPECT_GE(graph.y, item(CZQESDView::IDC_UPDATE)->GetRect().GetBottom());
    EXPECT_EQ(graph.GetBottom() + 1, view->GetClientSize().y);
    expectLegible(frame);
}

TEST_F(SampleData, BothPanesFollowTheirSizes)
{
    open();
    // Narrower than in open() and split at 300 instead of 260, so both views have to lay
    // themselves out again.
    runImage->SetSize(0, 0, 890, 300);
    view->SetSize(0, 300, 890, 340);
    pump();
    const wxRect bricks = runImage->GetBrickCtrl()->GetRect();
    // The right edge plus the left margin must give the full width: with a margin of 8 in a client
    // width of 890, the bricks would have to end at 882.
    EXPECT_EQ(bricks.GetRight() + 1 + bricks.x, runImage->GetClientSize().x) << "the same margin both sides";
    EXPECT_LE(bricks.GetBottom(), runImage->GetClientSize().y);
    EXPECT_GT(bricks.height, 200);
    const wxRect graph = view->GetGraphView()->GetRect();
    EXPECT_EQ(graph.width, view->GetClientSize().x);
    EXPECT_EQ(graph.GetBottom() + 1, view->GetClientSize().y);
    // Narrow as it is, the control row keeps a visible gap between each control and the next
    // (the pin and "PMT's:", the degree sign and Zoom In once touched) and ends inside the view.
    // The pin stands against the Update button it holds down.
    std::vector<wxRect> row;
    // Hidden children are left out, since the readings list not in use may lie under the other
    // one. The graph is not part of the row.
    for (wxWindow* child : view->GetChildren())
        if (child->IsShown() && child != view->GetGraphView() && child != item(CZQESDView::IDC_UPDATE))
            row.push_back(child->GetRect());
    // Children come in the order they were created, not from left to right, so they are sorted
    // before neighbours are compared.
    std::sort(row.begin(), row.end(), [](const wxRect& a, const wxRect& b) { return a.x < b.x; });
    for (std::size_t i = 1; i < row.size(); ++i)
        EXPECT_GE(row[i].x - (row[i - 1].GetRight() + 1), 2)
            << "controls at x " << row[i - 1].x << " and " << row[i].x;
    const auto gapBetween = [&](wxWindow* a, int b) {
        return item(b)->GetPosition().x - (a->GetRect().GetRight() + 1);
    };
    EXPECT_GE(gapBetween(view->GetPinButton(), CZQESDView::IDC_PMT_LABEL), 8);
    EXPECT_GE(gapBetween(item(CZQESDView::IDC_CELSIUS), CZQESDView::ID_ZOOM_IN), 8);
    // back() needs at least one entry, and the loop above would also pass on an empty row.
    ASSERT_FALSE(row.empty());
    EXPECT_LE(row.back().GetRight() + 1, view->GetClientSize().x);
    expectLegible(frame);
}

class RangeDialog : public ui::testing::GuiTest {
protected:
    testkit::TempRoot root;
    // Built from root, so it has to be declared after it. The file does not exist yet, so the
    // dialog starts from the defaults.
    std::string ini = (root / "Preferences.ini").string();
};

TEST_F(RangeDialog, AutoscaleToggleValidatesAndOkStoresTheRange)
{
    auto* dialog = new CElectrophrgrmDlg(ini);
    ASSERT_TRUE(dialog->Create());
    pump();
    expectLegible(dialog);
    auto* box = dynamic_cast<wxCheckBox*>(dialog->GetDlgItem(CElectrophrgrmDlg::IDC_AUTOSCALE));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetValue());
    EXPECT_FALSE(dialog->GetDlgItem(CElectrophrgrmDlg::IDC_MAXIMUM)->IsEnabled());
    // With autoscale on, the field stays empty and disabled; the working value is kept and shows
    // once autoscale is cleared.
    EXPECT_EQ(dialog->GetDlgItemText(CElectrophrgrmDlg::IDC_MAXIMUM), "");

    // Clearing autoscale shows the working values; a maximum not above the minimum is refused.
    click(box, wxPoint(5, 5));
    pump();
    EXPECT_FALSE(box->GetValue());
    EXPECT_EQ(dialog->GetDlgItemText(CElectrophrgrmDlg::IDC_MAXIMUM), "4000");
    EXPECT_EQ(dialog->GetDlgItemText(CElectrophrgrmDlg::IDC_MINIMUM), "0");
    // Equal values are the edge case: the maximum must be greater than the minimum, not just as
    // large.
    dialog->SetDlgItemText(CElectrophrgrmDlg::IDC_MINIMUM, "500");
    dialog->SetDlgItemText(CElectrophrgrmDlg::IDC_MAXIMUM, "500");
    // Sent straight to the dialog in place of a click on OK, and used again for each attempt
    // below.
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog->ProcessWindowEvent(ok);
    pump();
    ASSERT_EQ(messages, std::vector<std::string>{kRangeOrderMessage});
    EXPECT_TRUE(dialog->IsShown());

    // Ticking autoscale with bad values is refused and leaves the box clear.
    click(box, wxPoint(5, 5));
    pump();
    EXPECT_FALSE(box->GetValue());
    EXPECT_EQ(messages.size(), 2u);

    // Out of range is reported with its own message, and the dialog stays open for another try.
    dialog->SetDlgItemText(CElectrophrgrmDlg::IDC_MAXIMUM, "70000");
    dialog->ProcessWindowEvent(ok);
    pump();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages.back(), "Please enter an integer between 0 and 65535.");
    dialog->SetDlgItemText(CElectrophrgrmDlg::IDC_MAXIMUM, "9000");
    dialog->ProcessWindowEvent(ok);
    pump();
    EXPECT_FALSE(dialog->IsShown());
    // OK has hidden the dialog but not deleted it, so its range can still be read here.
    EXPECT_FALSE(dialog->GetRange().m_bAutoscale);
    EXPECT_EQ(dialog->GetRange().m_nMinimum, 500u);
    EXPECT_EQ(dialog->GetRange().m_nMaximum, 9000u);
    // Destroy() may put off the deletion of a top-level window until the event loop runs, hence
    // the pump after it.
    dialog->Destroy();
    pump();

    // Stored: a new dialog reads the range back.
    CElectropherogramRange stored;
    stored.Load(ini);
    EXPECT_FALSE(stored.m_bAutoscale);
    EXPECT_EQ(stored.m_nMinimum, 500u);
    EXPECT_EQ(stored.m_nMaximum, 9000u);
    char text[16] = "";
    // Read as plain text to fix the stored form: key 1 holds the maximum, 9000.
    GetPrivateProfileString("Electropherogram Ranges", "1", "", text, sizeof text, ini.c_str());
    EXPECT_STREQ(text, "9000");
}

class StatusBar : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Set before the bar is created, so the elapsed time follows the test's clock and moves
        // only when the test advances it.
        os::setClock(&clock);
        // The change goes through the run document, to the link and into Tavik.scl.
        std::filesystem::create_directories(root / "scl");
        // The folder for the script is found through the registry, so this entry sends Tavik.scl
        // into the private root, where script() reads it.
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "SclPath", (root / "scl").string());
        views.plate.nRunTime = 60;
        CTavikDoc::SetViews(&views);
        CTavikDoc::SetLink(&link);
        frame = new wxFrame(nullptr, wxID_ANY, "Tavik", wxPoint(0, 0), wxSize(640, 200));
        bar = new CTavikStatusBar(frame);
        frame->SetStatusBar(bar);
        // The bar asks for the plate's run time each time it needs it, so a change made by the
        // document is seen without telling the bar.
        bar->getPlateRunTime = [this] { return views.plate.nRunTime; };
        // Stands in for the dialog: it counts the call, hands back toAdd as the minutes asked for
        // and answers OK.
        bar->runRunLengthDialog = [this](int& added) {
            ++dialogs;
            added = toAdd;
            return IDOK;
        };
        frame->Show();
        pump();
    }
    // The clock is a member of the fixture, so the default one is put back before the member goes,
    // and after the windows that may still use it.
    void TearDown() override
    {
        GuiTest::TearDown();
        CTavikDoc::SetLink(nullptr);
        CTavikDoc::SetViews(nullptr);
        os::setClock(nullptr);
    }
    // Clicks the middle of the pane, found from the bar's own field rectangle, so the test does
    // not depend on the pane widths.
    void clickFullRunPane()
    {
        wxRect r;
        ASSERT_TRUE(bar->GetFieldRect(CTavikStatusBar::kFullRunField, r));
        click(bar, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
        pump();
    }
    std::string script() const
    {
        // Opened as binary so that the line ends arrive unchanged and \r\n can be compared on
        // every platform.
        std::ifstream in(root / "scl" / "Tavik.scl", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    os::ManualClock clock;
    testkit::TempRoot root;
    FakeViews views;
    FakeLink link;
    CTavikDoc doc;
    wxFrame* frame = nullptr;
    CTavikStatusBar* bar = nullptr;
    int toAdd = 15, dialogs = 0;
};

TEST_F(StatusBar, RunTimePanesAndRunLengthChange)
{
    EXPECT_EQ(bar->GetStatusText(CTavikStatusBar::kFullRunField), "Full Run Time: 000 min");
    clickFullRunPane();
    EXPECT_EQ(dialogs, 0) << "outside a run the pane takes no clicks";

    // The run document starts the run through its hooks.
    CStatusBarView& panes = *bar;
    panes.SetStatusRunning(TRUE);
    EXPECT_TRUE(panes.IsStatusRunning());
    EXPECT_TRUE(bar->IsFullRunPanePopOut());
    EXPECT_EQ(bar->GetStatusText(CTavikStatusBar::kFullRunField), "Full Run Time: 060 min");
    // 605 seconds are 10 minutes and 5 seconds; the pane shows both, while the elapsed minutes
    // drop the rest.
    clock.advance(std::chrono::seconds(605));
    bar->UpdateElapsedTime();
    EXPECT_EQ(bar->GetStatusText(CTavikStatusBar::kElapsedField), "Run time: 010min:05sec");
    EXPECT_EQ(panes.GetElapsedRunMinutes(), 10);
    pump();
    captureWithStatusBar(frame);
    expectLegible(frame);

    // Before the main pause only the document's message comes.
    clickFullRunPane();
    // The dialog does open before the pause. The refusal comes afterwards, so nothing is sent and
    // the pane stays raised.
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back(), "The Run Time can be modified only after reaching the main 'pause' command.");
    EXPECT_TRUE(link.sentUntagged.empty());
    EXPECT_TRUE(bar->IsFullRunPanePopOut());

    // After it: the pane shows the document's new run time; the plate, the link and Tavik.scl
    // take the change.
    bar->m_bMainPauseReached = TRUE;
    clickFullRunPane();
    EXPECT_EQ(bar->GetFullRunTime(), 75);
    EXPECT_EQ(views.plate.nRunTime, 75);
    // 15 minutes added to 60 give 75. The pause command is worked out from the new run time and
    // the 605 seconds gone, and both lines go to the link and to the script in this order.
    const std::vector<std::string> lines = {"RunLength mins 15", PauseCommand(75, 605)};
    EXPECT_EQ(link.sentUntagged, lines);
    EXPECT_EQ(script(), lines[0] + "\r\n" + lines[1] + "\r\n");
    EXPECT_EQ(messages.size(), 1u);

    // Asking past the longest run gives the longest run.
    toAdd = 1000;
    clickFullRunPane();
    EXPECT_EQ(bar->GetFullRunTime(), 720);
    ASSERT_EQ(link.sentUntagged.size(), 4u);
    EXPECT_EQ(link.sentUntagged[2], "RunLength mins 645");

    // A new run forgets the pause.
    panes.ClearMainPauseReached();
    // A cut that would be possible after the pause, so the refusal can come only from the cleared
    // flag.
    toAdd = -10;
    clickFullRunPane();
    EXPECT_EQ(messages.back(), "The Run Time can be modified only after reaching the main 'pause' command.");

    // Ending the run sets the elapsed time back to zero even though the clock has not moved.
    bar->SetRunning(FALSE);
    EXPECT_FALSE(bar->IsFullRunPanePopOut());
    EXPECT_EQ(bar->GetStatusText(CTavikStatusBar::kElapsedField), "Run time: 000min:00sec");
    EXPECT_EQ(bar->GetElapsedMinutes(), 0);
}

} // namespace
