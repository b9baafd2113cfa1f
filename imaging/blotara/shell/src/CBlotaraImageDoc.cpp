// CBlotaraImageDoc.cpp -- opening and closing the program's image document: read-only state, the
// data set's names and files, the colour mapper and the channels' object managers.
#include "shell/CBlotaraImageDoc.h"

#include <display/ColorMapper.h>
#include <core/File.h>
#include <drawobj/DBAccess.h>
#include <drawobj/DOMDoc.h>
#include <drawobj/DOMgrDoc.h>
#include <imag/DataSet.h>
#include <imag/ImgInfo.h>
#include <os/Root.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// Opens, names and closes an image document together with its drawing-object managers. Opening
// loads the images through ImgDoc, works out the read-only state, prepares the display curves,
// then creates the managers or rebinds those still held from an earlier open. One merged manager
// serves the document, and with more than one image each image also gets a channel manager linked
// to it. m_channelDocuments owns the channel documents while m_pDOMgrDoc refers to them, so
// teardown drops m_pDOMgrDoc first. All documents share one static host slot, which may be empty,
// so its users test for null.
IMPLEMENT_DYNCREATE(CBlotaraImageDoc, ImgDoc)

namespace fs = std::filesystem;

namespace {

ImageDocHost*& hostSlot()
{
    // One slot for the whole process, null until SetHost fills it; returning it by reference lets
    // SetHost replace the pointer in place.
    static ImageDocHost* host = nullptr;
    return host;
}

// Read-only means no write permission at all: the core file layer refuses writers to such a file
// even for the super-user, so the document does not pretend it could save there.
bool hasReadOnlyAttribute(const std::string& path)
{
    struct stat st { };
    // A path that cannot be examined counts as writable, so a missing outer .ds file does not by
    // itself make the data set read-only.
    if (::stat(os::hostPath(path).c_str(), &st) != 0)
        return false;
    // One write bit of any class is enough to count as writable: mode 0444 is read-only, 0464 is
    // not.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string dataSetFolder(const std::string& path)
{
    // Zeroed first, so a buffer left unwritten comes back as an empty string.
    char buffer[DS_MAX_PATH] = {};
    getDSDIRFullPath(path.c_str(), buffer);
    return buffer;
}

void copyOver(const std::string& from, const std::string& to)
{
    std::error_code ec;
    // The error_code form keeps a failed copy from throwing; callers are not told of the failure.
    fs::copy_file(os::hostPath(from), os::hostPath(to), fs::copy_options::overwrite_existing, ec);
}

} // namespace

CBlotaraImageDoc::CBlotaraImageDoc() = default;

CBlotaraImageDoc::~CBlotaraImageDoc()
{
    // Documents of the program go with their last frame, without a close: the panes made for
    // this one must go first.
    if (ImageDocHost* host = Host())
        host->DocumentClosing(*this);
    // The object document holds plain pointers to the channel documents, so it goes while they
    // still exist.
    m_pDOMgrDoc.reset();
    m_channelDocuments.clear();
}

ImageDocHost* CBlotaraImageDoc::SetHost(ImageDocHost* host)
{
    // Hands back the previous host, so a caller can put it back later.
    return std::exchange(hostSlot(), host);
}

ImageDocHost* CBlotaraImageDoc::Host()
{
    return hostSlot();
}

BOOL CBlotaraImageDoc::OnNewDocument()
{
    return ImgDoc::OnNewDocument() != 0;
}

void CBlotaraImageDoc::SetPathName(const char* path)
{
    // Before the first open has made the managers there is no object document to rename.
    if (m_pDOMgrDoc)
        m_pDOMgrDoc->SetPathName(path);
    ImgDoc::SetPathName(path);
}

BLOTARA41MDrawObjectMgr* CBlotaraImageDoc::MergedManager() const
{
    if (!m_pDOMgrDoc || !m_pDOMgrDoc->getMergedDocument())
        return nullptr;
    // The cast gives null for a manager of another class, so callers test the result even when a
    // merged document exists.
    return dynamic_cast<BLOTARA41MDrawObjectMgr*>(m_pDOMgrDoc->getMergedDocument()->getObjectManager());
}

BLOTARA41MDrawObjectMgr* CBlotaraImageDoc::ChannelManager(int index) const
{
    // A single image has no channel documents, since createManagers adds them only for two or
    // more; its objects are reached through MergedManager.
    DOMDoc* document = m_pDOMgrDoc ? m_pDOMgrDoc->getDocument(index) : nullptr;
    return document ? dynamic_cast<BLOTARA41MDrawObjectMgr*>(document->getObjectManager()) : nullptr;
}

bool CBlotaraImageDoc::AnyObjectsModified() const
{
    if (!m_pDOMgrDoc)
        return false;
    if (auto* merged = MergedManager(); merged && merged->isModified())
        return true;
    for (int i = 0; i < m_pDOMgrDoc->getCount(); ++i)
        if (auto* manager = ChannelManager(i); manager && manager->isModified())
            return true;
    return false;
}

void CBlotaraImageDoc::SetObjectsModified(bool modified)
{
    if (auto* merged = MergedManager())
        merged->setModified(modified);
    // The null test sits in the loop condition because, unlike AnyObjectsModified, this method has
    // no early return for a document without managers.
    for (int i = 0; m_pDOMgrDoc && i < m_pDOMgrDoc->getCount(); ++i)
        if (auto* manager = ChannelManager(i))
            manager->setModified(modified);
}

BOOL CBlotaraImageDoc::OnOpenDocument(const char* path)
{
    // Refused before anything is touched, so the state of the current document stays as it was.
    if (!path || (Host() && Host()->InMessageBox()))
        return 0;
    if (ImageDocHost* host = Host())
        host->DestroySplash();
    ui::CWaitCursor wait;
    SetImgLoadToMemory(1);
    if (!ImgDoc::OnOpenDocument(path))
        return 0;
    SetPathName(path);

    // The data set's names: its channel folder, the .ds file beside the folder and its copy inside.
    const std::string opened = path;
    // If the folder of /d/scan.ds comes back as /d/scan.DIR, outer is /d/scan.ds and inner is
    // /d/scan.DIR/scan.ds.
    const std::string folder = dataSetFolder(opened);
    const std::string fileName = fs::path(opened).filename().string();
    const std::string outer = (fs::path(folder).parent_path() / fileName).string();
    const std::string inner = (fs::path(folder) / fileName).string();
    // Either copy is enough to make this a data set. For a plain image the data set names are
    // cleared, since the same document may have held a data set before.
    if (!IsZQDSFile(outer.c_str()) && !IsZQDSFile(inner.c_str())) {
        m_csImagePath = opened;
        m_csDataSetFile.clear();
        m_csDataSetFolder.clear();
        m_bReadOnly = hasReadOnlyAttribute(opened);
    } else {
        // Read before the copying below, which can create the outer file when only the inner one
        // exists.
        const bool ro = hasReadOnlyAttribute(outer);
        m_bReadOnly = ro;
        m_csDataSetFolder = folder;
        m_csDataSetFile = outer;
        // Must precede the copies: for a writable data set this gives the inner file its write
        // permission back, without which an ordinary user could not overwrite it.
        SetDataSetFilesAttribute(ro ? 1 : 0);
        // The copy inside the folder wins; a missing one is made from the outer file.
        if (IsFileExist(inner.c_str()))
            copyOver(inner, outer);
        copyOver(outer, inner);
        // This can only raise the flag. It catches a location that takes no new file and a data
        // set folder with a write-protected entry, neither of which shows in the mode of the outer
        // file.
        if (IsDataSetReadOnly(GetPathName()))
            m_bReadOnly = 1;
    }

    SetColorMapper(std::make_unique<blotara::ZQColorMapper>(GetSize()));
    auto* displays = pGetDiscImage();
    for (int i = 0; i < GetSize(); ++i) {
        ImgInfo info;
        GetAt(i)->getImgInfo(info);
        // The stored values are signed 16-bit numbers, so 0xFF00 reads as -256 and is kept, while
        // 0xFEFF reads as -257 and falls back to 0 below. Without the cast, negative settings
        // would look like large positive ones and be dropped.
        int a = static_cast<std::int16_t>(info.colorTable[3]);
        int b = static_cast<std::int16_t>(info.colorTable[4]);
        int kind = static_cast<std::int16_t>(info.colorTable[5]);
        if (std::abs(a) > 256)
            a = 0;
        if (std::abs(b) > 256)
            b = 0;
        if (kind != 0 && kind != 1)
            kind = 0;
        // The display list may be shorter than the image list or hold empty slots, so both are
        // checked before the curve is built.
        if (static_cast<std::size_t>(i) < displays->size() && (*displays)[static_cast<std::size_t>(i)]) {
            DiscardImage& display = *(*displays)[static_cast<std::size_t>(i)];
            blotara::ZQColorMapper::BuildCurveTable(display.pGetLookupTable(), a, b, kind);
            display.SetSigmoidal(1);
        }
    }

    // Managers exist here only when an earlier open made them and no close came between. They are
    // kept and pointed at the new images.
    if (m_pDOMgrDoc)
        rebindManagers(path);
    else
        createManagers(path);
    return 1;
}

void CBlotaraImageDoc::createManagers(const char* path)
{
    auto merged = std::make_unique<BLOTARA41MDrawObjectMgr>();
    // The plain pointer stays usable after the manager itself is moved into the object document,
    // which then owns it.
    BLOTARA41MDrawObjectMgr* mergedManager = merged.get();
    mergedManager->setDocuments(this, this);
    if (GetSize() <= 1) {
        // The objects of a single image live in its own object file beside it.
        mergedManager->setStore(std::make_unique<DBAccess>(path));
        m_pDOMgrDoc = std::make_unique<DOMgrDoc>(nullptr, std::move(merged));
        mergedManager->setObjectDocument(m_pDOMgrDoc->getMergedDocument());
        mergedManager->getCoordinator()->setImage(path, GetAt(0), mergedManager);
        return;
    }

    m_pDOMgrDoc = std::make_unique<DOMgrDoc>(nullptr, std::move(merged));
    // Has to wait for the DOMgrDoc above, because the merged document is obtained from it.
    mergedManager->setObjectDocument(m_pDOMgrDoc->getMergedDocument());
    mergedManager->getCoordinator()->setImage(path, GetAt(0), mergedManager);
    // Only a warning: the channel managers are set up afterwards in either case.
    if (getSepChannelCount(path) == 0)
        AfxMessageBox(kNotSeparated, MB_OK);
    mergedManager->setChannelRole(BLOTARA41MDrawObjectMgr::kMerged);
    for (int i = 0; i < GetSize(); ++i) {
        auto manager = std::make_unique<BLOTARA41MDrawObjectMgr>();
        BLOTARA41MDrawObjectMgr* channel = manager.get();
        // Roles follow the image index with an offset of 2, so image 0 gets role 2 and image 1
        // gets role 3.
        channel->setChannelRole(i + 2);
        ImgInfo info;
        GetAt(i)->getImgInfo(info);
        channel->getCoordinator()->setImage(info.fileName, GetAt(i), channel);
        // A store already present after setImage is kept; a new one is opened on the channel's own
        // file, not on the data set's path.
        if (!channel->getStore())
            channel->setStore(std::make_unique<DBAccess>(info.fileName));
        channel->setDocuments(this, this);
        auto document = std::make_unique<DOMDoc>(nullptr, std::move(manager));
        channel->setObjectDocument(document.get());
        // Only a plain pointer is registered; ownership goes to m_channelDocuments on the next
        // line, which must therefore outlive the registration.
        m_pDOMgrDoc->addDocument(document.get());
        m_channelDocuments.push_back(std::move(document));
        channel->addLinkedManager(mergedManager);
    }
}

void CBlotaraImageDoc::rebindManagers(const char* path)
{
    // The re-open after Save As released the images the managers were bound to: bind them, and
    // their object files, to the images of the new file.
    if (auto* merged = MergedManager()) {
        merged->getCoordinator()->setImage(path, GetAt(0), merged);
        // With several images the object files belong to the channels, so the merged store follows
        // the path only for a single image.
        if (GetSize() <= 1 && merged->getStore())
            merged->getStore()->setPath(path);
    }
    for (int i = 0; i < m_pDOMgrDoc->getCount(); ++i) {
        auto* channel = ChannelManager(i);
        if (!channel)
            continue;
        // The new file may have fewer images than there are managers. Surplus managers are
        // unbound, so that they do not keep pointing at released images.
        if (i >= GetSize()) {
            channel->getCoordinator()->setImage("", nullptr, nullptr);
            continue;
        }
        ImgInfo info;
        GetAt(i)->getImgInfo(info);
        channel->getCoordinator()->setImage(info.fileName, GetAt(i), channel);
        if (channel->getStore())
            channel->getStore()->setPath(info.fileName);
    }
}

void CBlotaraImageDoc::OnCloseDocument()
{
    ui::CWaitCursor wait;
    // When the program is exiting, the views are told first, while images and managers are still
    // there to be asked.
    if (ImageDocHost* host = Host(); host && host->IsExiting())
        NotifyContentsChanged();
    if (ImageDocHost* host = Host())
        host->DocumentClosing(*this);
    if (m_pDOMgrDoc) {
        for (int i = 0; m_pDOMgrDoc && i < m_pDOMgrDoc->getCount(); ++i)
            if (DOMDoc* channel = m_pDOMgrDoc->getDocument(i))
                channel->OnCloseDocument();
        // The channel documents have been closed by now; they leave the list before the object
        // document closes, and are freed only after it is gone.
        m_pDOMgrDoc->removeAll();
        m_pDOMgrDoc->OnCloseDocument();
        m_pDOMgrDoc.reset();
        m_channelDocuments.clear();
    }
    // Images go last, because the managers released above were bound to them through setImage.
    RemoveAll();
}

void CBlotaraImageDoc::NotifyContentsChanged()
{
    // A copy: a view told may leave the document.
    const std::vector<ui::DocumentView*> views = GetViews();
    for (ui::DocumentView* view : views)
        if (auto* shown = dynamic_cast<ImageDocView*>(view))
            shown->OnImageContentsChanged();
}

ImageDocView* CBlotaraImageDoc::FindViewByImageName(const std::string& imageName) const
{
    const auto lower = [](std::string text) {
        // The detour through unsigned char matters: tolower is undefined for the negative values a
        // plain char can hold in non-ASCII names.
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const std::string wanted = lower(imageName);
    for (ui::DocumentView* view : GetViews()) {
        auto* shown = dynamic_cast<ImageDocView*>(view);
        if (shown == nullptr || !shown->IsViewVisible())
            continue;
        // A view of no one channel shows the active image (an index of -1 would name no image).
        const int channel = shown->ShownChannelIndex();
        Img* image = channel >= 0 ? GetAt(channel) : GetActiveImage();
        if (image == nullptr)
            continue;
        ImgInfo info;
        image->getImgInfo(info);
        // The whole stored name is compared without regard to case, so a bare file name does not
        // match a full path. The first visible match in view order wins.
        if (lower(info.fileName) == wanted)
            return shown;
    }
    return nullptr;
}

void CBlotaraImageDoc::HighlightLinesInView(const std::string& imageName,
                                            std::span<const ImageLineSegment> lines)
{
    if (ImageDocView* view = FindViewByImageName(imageName))
        view->HighlightImageLines(lines);
}

void CBlotaraImageDoc::SetDataSetFilesAttribute(int attributes)
{
    std::error_code ec;
    // A missing or unreadable folder ends the loop at once instead of throwing, and a failure on
    // one entry does not stop the others.
    for (const auto& entry : fs::directory_iterator(os::hostPath(m_csDataSetFolder), ec)) {
        std::error_code ignored;
        // Zero gives owner write only to entries with no write permission at all, so 0444 becomes
        // 0644 and 0464 is left alone. Other values strip all write bits, so 0664 becomes 0444.
        if (attributes == 0) {
            if (hasReadOnlyAttribute(entry.path().string()))
                fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        } else {
            fs::permissions(entry.path(),
                            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove, ignored);
        }
    }
}

BOOL CBlotaraImageDoc::IsDataSetReadOnly(const std::string& path)
{
    // Creating a file is the real test of the folder: for /d/scan.ds the probe is
    // /d/scan.ds$$$$$t, removed again at once. Mode bits alone would miss a read-only mount.
    const std::string probe = os::hostPath(path + "$$$$$t").string();
    const int fd = ::open(probe.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return 1;
    ::close(fd);
    ::unlink(probe.c_str());
    if (hasReadOnlyAttribute(path))
        return 1;
    std::error_code ec;
    // One write-protected entry makes the whole data set read-only.
    for (const auto& entry : fs::directory_iterator(os::hostPath(dataSetFolder(path)), ec))
        if (hasReadOnlyAttribute(entry.path().string()))
            return 1;
    return 0;
}
