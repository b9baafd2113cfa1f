// ImageSaving.cpp -- how the image document saves: draw objects into their object files, and
// image files only by Save As, copies and region saves, each written file with a change record.
#include "shell/CBlotaraImageDoc.h"
#include "shell/CImageHistory.h"
#include "shell/OpenDocumentKey.h"
#include "shell/ZQFileTypes.h"

#include <core/File.h>
#include <drawobj/DBAccess.h>
#include <drawobj/DOMDoc.h>
#include <drawobj/DOMgrDoc.h>
#include <imag/DataSet.h>
#include <imag/ImgInfo.h>
#include <imag/TiffImg.h>
#include <os/AtomicFile.h>
#include <os/DiskSpace.h>
#include <os/Numbers.h>
#include <os/Root.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// True only when the stat succeeds and owner, group and others all lack the write bit: mode 0444
// counts as read-only, 0644 does not. A file that does not exist gives false, so a new destination
// name passes.
bool readOnlyFile(const std::string& path)
{
    struct stat st { };
    return ::stat(os::hostPath(path).c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// A byte copy that replaces the destination only when complete; the copy may then be written.
bool copyWhole(const std::string& from, const std::string& to)
{
    ui::CWaitCursor wait;
    std::ifstream in(os::hostPath(from), std::ios::binary);
    if (!in)
        return false;
    os::AtomicFile out(os::hostPath(to));
    std::vector<char> chunk(1 << 20);
    while (in && out.ok()) {
        // The last read usually comes up short and sets the fail bit, so the loop goes by gcount
        // and writes those bytes before the stream is tested again. An empty source writes nothing
        // and still commits an empty file.
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto n = static_cast<std::size_t>(in.gcount());
        if (n > 0)
            out.write(std::string_view(chunk.data(), n));
    }
    // Reaching the end sets the eof and fail bits but not the bad bit, so only bad() tells a real
    // read error from a finished copy.
    if (in.bad() || !out.ok() || !out.commit())
        return false;
    std::error_code ec;
    // The write bit is added after the commit, so when this step fails the function returns false
    // with the destination already in place; the caller's cleanup then removes it.
    fs::permissions(os::hostPath(to), fs::perms::owner_write, fs::perm_options::add, ec);
    return !ec;
}

// Turns the writer's nonzero-for-success result into a bool. The rectangle goes over as its four
// corners, in image pixels.
bool writeImage(Img& image, const std::string& path, const CRect& rect, int eightBit)
{
    ui::CWaitCursor wait;
    return image.WriteToFile(path, rect.left, rect.top, rect.right, rect.bottom, eightBit) != 0;
}

// The path is filled into the message pattern and the reason is appended as it stands. Pass an
// empty string for no reason; a null pointer is not allowed here.
std::string unableToSave(const std::string& path, const char* reason)
{
    return os::format(CBlotaraImageDoc::kUnableToSave, path.c_str()) + reason;
}

// The image a source path is served by: an open channel image or document's active image, or one
// opened here (released with the holder).
Img* imageFor(const std::string& path, std::unique_ptr<TiffImg>& own)
{
    if (ImageDocHost* host = CBlotaraImageDoc::Host()) {
        CDocument* open = host->FindOpenDocument(path.c_str(), 0);
        // An open document may itself be the image or may hold several, so both casts are tried.
        // In either case the pointer is borrowed from the open document and must not be deleted.
        if (auto* image = dynamic_cast<TiffImg*>(open))
            return image;
        if (auto* document = dynamic_cast<ImgDoc*>(open))
            return document->GetActiveImage();
    }
    // The holder has to outlive every use of the returned pointer. The open is not checked here,
    // so the caller asks getError() before it takes pixels from the image.
    own = std::make_unique<TiffImg>(path.c_str(), 1);
    return own.get();
}

} // namespace

// A failed query counts as 0 free bytes, so checkDiskSpace refuses the save instead of starting a
// write whose room is unknown.
std::uint64_t CBlotaraImageDoc::GetDiskFreeBytes(const std::string& path)
{
    const auto space = os::queryDiskSpace(os::hostPath(path).string());
    return space ? space->freeBytes : 0;
}

// Width times height times bytes per sample, plus a fixed 2000 bytes: 1000 x 800 at 2 bytes gives
// 1,602,000. Each factor is widened before the multiplication, and negative sides count as 0,
// because a negative int cast to unsigned would become a huge size.
std::uint64_t CBlotaraImageDoc::NeededBytes(const CRect& rect, int bytesPerSample)
{
    return static_cast<std::uint64_t>(std::max(rect.Width(), 0)) *
               static_cast<std::uint64_t>(std::max(rect.Height(), 0)) *
               static_cast<std::uint64_t>(std::max(bytesPerSample, 1)) +
           2000u;
}

// Joins source, action and time with plus signs: scan.gel with Copy starts as "scan.gel+Copy++",
// the second plus coming from the time part. A null action leaves only the time part. The month in
// std::tm counts from 0 and the year from 1900, hence the additions; minutes are padded, as in
// 9:05.
std::string CBlotaraImageDoc::ChangeRecord(const std::string& source, const char* action, const std::tm& when)
{
    std::string record = action ? source + "+" + action + "+" : std::string();
    return record + os::format("+%d/%d/%d+%d:%02d", when.tm_mon + 1, when.tm_mday, when.tm_year + 1900,
                               when.tm_hour, when.tm_min);
}

// Shows its own message on refusal, so callers return kError without a second one. Exactly as many
// free bytes as needed is enough.
bool CBlotaraImageDoc::checkDiskSpace(const std::string& destination, const CRect& rect, int bytesPerSample)
{
    // 64-bit on both sides, and the sample size counted: 32 bits wrapped above 4 GB and refused
    // saves onto large disks, and a 16-bit image needs twice the bytes.
    const std::uint64_t needed = NeededBytes(rect, bytesPerSample);
    if (GetDiskFreeBytes(destination) >= needed)
        return true;
    AfxMessageBox((std::string(kNoDiskSpace) + kNeedsAtLeast + std::to_string(needed) + "bytes.").c_str(),
                  MB_ICONEXCLAMATION);
    return false;
}

BOOL CBlotaraImageDoc::IsImageFileReadOnly(const std::string& path)
{
    if (readOnlyFile(path))
        return 1;
    const auto dot = path.rfind('.');
    return readOnlyFile((dot == std::string::npos ? path : path.substr(0, dot)) + ".dox");
}

// A null document or one without a manager has nothing to store, and the result is 1 in that case
// too.
BOOL CBlotaraImageDoc::SaveDrawObjects(DOMDoc* document, const std::string& imagePath)
{
    if (document && document->getObjectManager())
        document->getObjectManager()->storeSave(imagePath);
    return 1;
}

// Stores the objects of the channel in the active view, or of channel 0 without a host, and only
// when their manager is marked modified. A caller that wants them written regardless sets that
// mark first, as followSavedFile does.
BOOL CBlotaraImageDoc::SaveChannelDrawObjects(const std::string& path)
{
    const int channel = Host() ? Host()->ActiveViewChannel() : 0;
    if (!m_pDOMgrDoc)
        return 1;
    DOMDoc* document = m_pDOMgrDoc->getDocument(channel);
    if (document && document->getObjectManager() && document->getObjectManager()->isModified())
        SaveDrawObjects(document, path);
    return 1;
}

// Needs m_pDOMgrDoc to be set. With channel documents present, the merged objects are stored under
// the document's own path; without them, the merged document's objects go under the first image's
// file name.
void CBlotaraImageDoc::saveAllObjects()
{
    if (m_pDOMgrDoc->getCount() > 0) {
        if (auto* merged = MergedManager())
            merged->storeSave(GetPathName());
    } else if (GetSize() > 0) {
        ImgInfo info;
        GetAt(0)->getImgInfo(info);
        SaveDrawObjects(m_pDOMgrDoc->getMergedDocument(), info.fileName);
    }
    // Bounded by both counts, since each channel's objects are stored under the file name of the
    // image at the same index: four object documents and one image store only the first.
    for (int i = 0; i < m_pDOMgrDoc->getCount() && i < GetSize(); ++i) {
        ImgInfo info;
        GetAt(i)->getImgInfo(info);
        SaveDrawObjects(m_pDOMgrDoc->getDocument(i), info.fileName);
    }
}

// Returns 1 when the caller may go on and 0 when it must stop. Up to two questions are asked,
// first for changed draw objects and then for the document's own modified mark.
BOOL CBlotaraImageDoc::SaveModified()
{
    const std::string path = GetPathName();
    if (AnyObjectsModified()) {
        if (Host())
            Host()->ActivateDocumentFrame(*this);
        const std::string question = "Save Changes to the Blotara document \"" + path + "\"?";
        switch (AfxMessageBox(question.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            // Objects are stored under the document's path, so a read-only document is offered
            // Save As instead. Cancelling that dialog stops the close as well.
            if (readOnlyFile(path)) {
                if (OpenDocumentKey::lower(SaveImageAs(kSaveAs, CRect())) == kCancelled)
                    return 0;
                SetObjectsModified(false);
                return 1;
            }
            saveAllObjects();
            break;
        // No drops only the object changes; control still goes on to the second question.
        case IDNO:
            break;
        default:
            return 0;
        }
    }
    // The plain document's own question, for the document's own modified mark.
    if (!IsModified())
        return 1;
    const std::string ask = "Save changes to " + GetTitle() + "?";
    switch (AfxMessageBox(ask.c_str(), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        return DoSave(path.c_str(), TRUE);
    case IDNO:
        return 1;
    default:
        return 0;
    }
}

// Without a path there is nothing to save to, so the command becomes Save As. The document takes
// the given path as its own only after the save succeeded and only when replace is set.
BOOL CBlotaraImageDoc::DoSave(const char* path, BOOL replace)
{
    if (!path || !*path) {
        OnFileSaveAs();
        return 1;
    }
    if (!OnSaveDocument(path))
        return 0;
    if (replace)
        SetPathName(path);
    return 1;
}

// The path argument is ignored: objects are stored under the names the document and its images now
// hold, and no image data is written. To store under a new name, the document must first be opened
// on it, as followSavedFile does.
BOOL CBlotaraImageDoc::OnSaveDocument(const char*)
{
    if (AnyObjectsModified()) {
        ui::CWaitCursor wait;
        saveAllObjects();
    }
    return 1;
}

void CBlotaraImageDoc::OnFileSaveAs()
{
    const bool overlay = Host() && Host()->ActiveFrameShowsOverlay();
    // An overlay or a document with fewer than two images is saved whole; otherwise only the
    // active channel is saved, and the modified marks of the document's objects are not cleared
    // here.
    if (overlay || GetSize() < 2) {
        const std::string result = SaveImageAs(kSaveAs, CRect());
        UpdateAllViews(nullptr);
        if (OpenDocumentKey::lower(result) != kCancelled)
            SetObjectsModified(false);
    } else {
        SaveImageAs(kSaveChannelAs, CRect());
    }
}

// Only the size is compared, not the position: in a 1000 x 800 image a 1000 x 400 region can be
// saved, while one of 1000 x 800 is the whole image and belongs to Save As.
bool CBlotaraImageDoc::CanSaveRegion(const CRect& region) const
{
    const Img* image = GetActiveImage();
    if (!image || region.IsRectEmpty())
        return false;
    ImgInfo info;
    // The cast is needed because getImgInfo is not a const method.
    const_cast<Img*>(image)->getImgInfo(info);
    return region.Width() != info.width || region.Height() != info.height;
}

// Uses the Save As mode; the non-empty region is what keeps the document on its present file,
// since SaveImageAs follows the new file only when the region is empty.
void CBlotaraImageDoc::OnFileSaveRegion(const CRect& region)
{
    SaveImageAs(kSaveAs, region);
}

namespace {

// What the file dialog offers: a data set saves as a data set, every other save as a gel or TIFF
// image, draw objects into an object file.
SaveFileRequest saveRequest(int mode, bool dataSet)
{
    // The data set test comes first because it overrides the mode: a data set is offered *.ds even
    // for a Save As that would otherwise offer gel and TIFF.
    if (dataSet)
        return {"ds", "*.ds", {{"Data Set Files", ZQFileTypes::kDataSet}}};
    if (mode == CBlotaraImageDoc::kCopy || mode == CBlotaraImageDoc::kSaveAs ||
        mode == CBlotaraImageDoc::kSaveChannelAs)
        return {"gel", "*.gel", {{"Gel Files", ZQFileTypes::kGel}, {"TIFF Files", ZQFileTypes::kTiff}}};
    if (mode == CBlotaraImageDoc::kExportDrawObjects)
        return {"gel", "*.gel", {{"Draw Object Files", ZQFileTypes::kDrawObjectsToWrite}}};
    return {"gel", "*.gel", {{"Gel Files", ZQFileTypes::kGel}}};
}

} // namespace

// Returns the chosen path on success and kCancelled when the dialog is dismissed or the source
// file is gone. Other early ends give kError or an empty string, so callers compare with
// kCancelled to learn whether the user backed out.
std::string CBlotaraImageDoc::SaveImageAs(int mode, CRect region)
{
    const std::string source = GetPathName();
    if (!IsFileExist(source.c_str())) {
        // The file error ends the whole command, not only this step: the callers' own steps
        // after it (marking the objects saved, the close going on) do not run either.
        AfxMessageBox(kSourceNotFound, MB_ICONEXCLAMATION);
        return kCancelled;
    }
    if (GetSize() == 0)
        return "";
    const std::optional<SaveTarget> target = chooseSaveTarget(mode);
    if (!target)
        return kCancelled;
    if (mode == kExportDrawObjects)
        return exportDrawObjects(target->choice);
    // The region is passed by reference, and a copy of the whole image fills it in. The test below
    // then sees a non-empty region, and the document stays on its source file after such a copy.
    if (std::optional<std::string> ended = writeSavedFiles(mode, region, *target))
        return *ended;
    if (region.IsRectEmpty())
        followSavedFile(mode, target->choice.path);
    return target->choice.path;
}

std::optional<CBlotaraImageDoc::SaveTarget> CBlotaraImageDoc::chooseSaveTarget(int mode)
{
    const std::string source = GetPathName();
    SaveTarget target;
    ImgInfo first;
    GetAt(0)->getImgInfo(first);
    // A first image with fewer than 8 colour table entries is never copied byte for byte as a
    // single image; writeSavedFiles sends it through the image writer instead.
    target.shortTable = first.colorTableCount < 8;
    ImageDocHost* host = Host();
    const bool overlay = host && host->ActiveFrameShowsOverlay();
    int reason = 0;
    target.sourceIsDataSet = IsZQDSFileEx(source.c_str(), reason) != 0;
    // A data set stays one under Save As, in an overlay or with a short table. Otherwise, as when
    // saving one channel from a side-by-side view, a single image file is written.
    target.dataSet = target.sourceIsDataSet && (overlay || target.shortTable || mode == kSaveAs);
    const SaveFileRequest request = saveRequest(mode, target.dataSet);

    // Asked again while the destination is open (the document's own file included: the writers
    // replace files whole, so an open document would go on showing the old contents) or read-only.
    for (;;) {
        // Without a host no dialog can be shown, which counts as cancelled.
        auto chosen = host ? host->ChooseSaveFile(request) : std::nullopt;
        if (!chosen)
            return std::nullopt;
        target.choice = *chosen;
        const OpenDocumentKey key(target.choice.path);
        bool open =
            key.matchesDocument(source) || (host && host->FindOpenDocument(target.choice.path.c_str(), 1));
        // The images may lie in files other than the document's own path, so each image's file
        // name is compared too; the loop ends at the first match.
        for (int i = 0; i < GetSize() && !open; ++i) {
            ImgInfo info;
            GetAt(i)->getImgInfo(info);
            open = key.matchesChannel(info.fileName);
        }
        if (open) {
            AfxMessageBox(ZQFileTypes::kDestinationOpen, MB_ICONEXCLAMATION);
            continue;
        }
        if (target.dataSet ? IsDataSetReadOnly(target.choice.path)
                           : IsImageFileReadOnly(target.choice.path)) {
            AfxMessageBox(
                unableToSave(target.choice.path, target.dataSet ? kDataSetReadOnly : kFileReadOnly).c_str(),
                MB_OK);
            continue;
        }
        return target;
    }
}

std::string CBlotaraImageDoc::exportDrawObjects(const SaveFileChoice& choice)
{
    // The objects go to the chosen object file through a store of its own; no image data is
    // written there and the document stays on its file.
    if (choice.fileType != ZQFileTypes::kDrawObjects) {
        ImageDocHost* host = Host();
        // With channel documents, the active view's objects are exported; without them, the merged
        // ones.
        BLOTARA41MDrawObjectMgr* manager = m_pDOMgrDoc && m_pDOMgrDoc->getCount() > 0
                                               ? ChannelManager(host ? host->ActiveViewChannel() : 0)
                                               : MergedManager();
        // The pointers are borrowed from the manager's list and serve only this save. Without a
        // manager the list stays empty and is still saved.
        std::vector<const MDrawObject*> objects;
        if (manager)
            for (const auto& object : manager->getObjectList())
                objects.push_back(object.get());
        DBAccess store(choice.path);
        if (!store.save(objects))
            return "";
    }
    return choice.path;
}

// An empty optional means all files were written; a string ends the command with that value as its
// result.
std::optional<std::string> CBlotaraImageDoc::writeSavedFiles(int mode, CRect& region,
                                                             const SaveTarget& target)
{
    const std::string source = GetPathName();
    const SaveFileChoice& choice = target.choice;
    const bool dataSet = target.dataSet;
    std::vector<std::string> sources, destinations;
    if (dataSet) {
        // An existing set is deleted first, so the copy does not meet files of the old one.
        if (IsFileExist(choice.path.c_str()))
            DeleteDSFile(choice.path.c_str());
        if (!CopyDSFile(source.c_str(), choice.path.c_str())) {
            AfxMessageBox(kCannotCreate, MB_ICONEXCLAMATION);
            return "";
        }
        char from[DS_MAX_PATH] = {}, to[DS_MAX_PATH] = {};
        // Five indices with two naming functions give at most ten pairs. Only channel files that
        // exist in the source set are taken, and source and destination are pushed together so
        // that index i means the same file in both lists.
        for (int c = 0; c <= 4; ++c) {
            for (auto name : {getSepChannelFullName, getUnSepChannelFullName}) {
                if (name(source.c_str(), c, from) > 0 && IsFileExist(from)) {
                    name(choice.path.c_str(), c, to);
                    sources.emplace_back(from);
                    destinations.emplace_back(to);
                }
            }
        }
        m_bSaveAsTiff = 0;
    } else {
        // The flag also goes to the image writer as its eight-bit argument, and the size estimate
        // then counts one byte per sample.
        m_bSaveAsTiff = choice.fileType == ZQFileTypes::kTiff;
        if (target.sourceIsDataSet) {
            ImgInfo info;
            // Clamped to the images present: channel 5 of a document with four images takes index
            // 3.
            GetAt(std::clamp(m_nCurrentChannel, 0, GetSize() - 1))->getImgInfo(info);
            sources.emplace_back(info.fileName);
        } else {
            sources.push_back(source);
        }
        destinations.push_back(choice.path);
    }

    // Taken once before the loop, so all files of one save carry the same time.
    const std::time_t now = std::time(nullptr);
    std::tm when{};
    localtime_r(&now, &when);
    const auto failed = [&] {
        // What the loop wrote goes, so no half-saved set stays behind.
        for (const std::string& destination : destinations) {
            std::error_code ec;
            fs::remove(os::hostPath(destination), ec);
        }
        if (dataSet)
            DeleteDSFile(choice.path.c_str());
        return std::string();
    };

    // Each file's history is loaded from its source, extended by one record and saved for its
    // destination, so the new file keeps the earlier entries.
    for (std::size_t i = 0; i < sources.size(); ++i) {
        CImageHistory log;
        log.Load(sources[i]);
        const char* action = nullptr;
        std::unique_ptr<TiffImg> own;
        Img* image = imageFor(sources[i], own);
        ImgInfo info;
        image->getImgInfo(info);
        // 16 bits per sample give 2 bytes; under 8 bits the division gives 0 and is raised to 1,
        // as is a missing depth.
        const int bytes =
            m_bSaveAsTiff ? 1 : std::max(1, info.bitsPerSample.empty() ? 1 : info.bitsPerSample[0] / 8);
        const CRect whole(0, 0, info.width, info.height);
        if (mode == kCopy) {
            if (image->getError() == 0) {
                // The region is kept from one file to the next. Once the first file has replaced
                // an empty one with the whole image, later files use that rectangle and the
                // question is not repeated.
                region.NormalizeRect();
                if (region.IsRectEmpty() && i == 0 && AfxMessageBox(kNoRegion, MB_YESNO) == IDNO)
                    return kError;
                if (region.IsRectEmpty())
                    region = whole;
                if (!checkDiskSpace(destinations[i], region, bytes))
                    return kError;
                if (!writeImage(*image, destinations[i], region, m_bSaveAsTiff)) {
                    AfxMessageBox(unableToSave(destinations[i], "").c_str(), MB_OK);
                    return failed();
                }
            }
            action = "Copy";
        } else if (mode == kSaveAs || mode == kSaveChannelAs) {
            // Only a whole image kept in its own format with a full colour table can be copied
            // byte for byte. A region, a TIFF or a short table has to go through the image writer.
            if (region.IsRectEmpty() && !m_bSaveAsTiff && !target.shortTable) {
                if (!copyWhole(sources[i], destinations[i])) {
                    AfxMessageBox(unableToSave(destinations[i], kFileReadOnly).c_str(), MB_OK);
                    return failed();
                }
            } else if (image->getError() == 0) {
                const CRect rect = region.IsRectEmpty() ? whole : region;
                if (!checkDiskSpace(destinations[i], rect, bytes))
                    return kError;
                if (!writeImage(*image, destinations[i], rect, m_bSaveAsTiff)) {
                    // A failed write is reported and fails the save; it is not logged as done.
                    AfxMessageBox(unableToSave(destinations[i], "").c_str(), MB_OK);
                    return failed();
                }
            }
            action = "Save As";
        }
        log.Add(ChangeRecord(sources[i], action, when));
        log.Save(destinations[i]);
    }

    return std::nullopt;
}

void CBlotaraImageDoc::followSavedFile(int mode, const std::string& path)
{
    ImageDocHost* host = Host();
    if (mode == kSaveAs)
        SetObjectsModified(true);
    // The document stays on its present file here. The manager is marked modified first because
    // SaveChannelDrawObjects skips an unmarked one.
    if (mode == kSaveChannelAs) {
        const int channel = host ? host->ActiveViewChannel() : 0;
        if (auto* manager = ChannelManager(channel))
            manager->setModified(1);
        SaveChannelDrawObjects(path);
        return;
    }
    // The document follows the new file only when there is one: an image that could not be read
    // wrote nothing.
    if ((mode == kCopy || mode == kSaveAs) && IsFileExist(path.c_str())) {
        // Opening comes first so that the document and its images hold the new names. Every
        // channel manager is then marked, because OnSaveDocument stores nothing unless some
        // objects are modified; the document's own mark is cleared after that, and the host is
        // told last.
        OnOpenDocument(path.c_str());
        SetModifiedFlag(1);
        for (int i = 0; m_pDOMgrDoc && i < m_pDOMgrDoc->getCount(); ++i)
            if (auto* manager = ChannelManager(i))
                manager->setModified(1);
        OnSaveDocument(path.c_str());
        SetModifiedFlag(0);
        if (host)
            host->DocumentReopened(*this);
    }
}
