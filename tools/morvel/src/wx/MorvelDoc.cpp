// MorvelDoc.cpp -- the document and the building of the scan line's graphs.
#include <morvel/MorvelDoc.h>
#include <morvel/RawView.h>

#include <os/AtomicFile.h>
#include <os/RegularFile.h>
#include <plotkit/LineData.h>
#include <ui/MessageBox.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

CMorvelDoc::CMorvelDoc(morvel::MorvelCommands::Sender send)
    : m_commands(std::move(send), [](const std::string& text) { AfxMessageBox(text.c_str()); })
{ }

CMorvelDoc::~CMorvelDoc()
{
    m_scanLine.Close();
}

BOOL CMorvelDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    SetPathName(nullptr);
    SetTitle("Corvex");
    return TRUE;
}

bool CMorvelDoc::OpenFile(const std::filesystem::path& path, std::string& error)
{
    // A FIFO or device is refused before an open could wait on it.
    const os::RegularFile file = os::openRegularFile(path, O_RDONLY);
    if (!file) {
        if (file.error == EISDIR)
            error = path.string() + " is a folder, not a file.";
        else
            error = "Cannot open " + path.string() + ": " + file.why() + ".";
        return false;
    }
    SetPathName(path.string().c_str());
    SetTitle(path.filename().string().c_str());
    SetModifiedFlag(FALSE);
    return true;
}

bool CMorvelDoc::SaveFile(const std::filesystem::path& path, std::string& error)
{
    // The document's settings and graphs live only while the program runs: its file is empty.
    if (!os::replaceFile(path, {}, &error)) {
        error = "Cannot save " + path.string() + ": " + error;
        return false;
    }
    SetPathName(path.string().c_str());
    SetTitle(path.filename().string().c_str());
    SetModifiedFlag(FALSE);
    return true;
}

void CMorvelDoc::TakeScanLine(std::span<const std::byte> record, CRawView* view)
{
    if (m_scanLine.Take(record) != morvel::ScanLineAssembler::Result::LineReady)
        return;
    if (view)
        view->RemovePanes();
    while (m_scanLineData.GetSize() > 0)
        delete m_scanLineData.GetAt(m_scanLineData.GetSize() - 1);
    std::vector<int> colours;
    for (const morvel::ScanLineGraph& graph : m_scanLine.Line()) {
        const int n = static_cast<int>(graph.points.size());
        if (n == 0)
            continue; // a stroke without points has nothing to draw
        // The series owns its arrays and frees them with delete[].
        auto* y = new double[graph.points.size()];
        std::memcpy(y, graph.points.data(), graph.points.size() * sizeof(double));
        auto* segment = new CXSegment[1]{CXSegment(0.001, 1.0, 0, n - 1)};
        m_scanLineData.Add(new CLineData(n, y, 1, segment, "Ch " + std::to_string(graph.channel),
                                         morvel::ScanLineAssembler::kXCaption, m_scanLine.YCaption(), 1));
        colours.push_back(graph.colour);
    }
    if (view)
        view->Rebuild(colours);
}
