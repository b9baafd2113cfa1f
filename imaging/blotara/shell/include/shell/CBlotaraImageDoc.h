// shell/CBlotaraImageDoc.h -- the program's document for one opened gel or TIFF image or data set:
// its read-only state, colour mapper and the draw-object managers of every channel around the
// image library's document, and the saving of objects and image files.
#pragma once

#include "shell/ImageDocHost.h"
#include "shell/ImageDocView.h"

#include <display/DisplayDoc.h>
#include <imag/ImgDoc.h>

#include <array>
#include <cstdint>
#include <memory>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

class DOMDoc;
class DOMgrDoc;
class BLOTARA41MDrawObjectMgr;
class Img;

class CBlotaraImageDoc : public blotara::DisplayDoc {
    DECLARE_DYNCREATE(CBlotaraImageDoc)
public:
    // Modes of SaveImageAs.
    static constexpr int kCopy = 3;
    static constexpr int kExportDrawObjects = 4;
    static constexpr int kSaveAs = 6;
    static constexpr int kSaveChannelAs = 7;
    // Results of SaveImageAs besides the chosen path.
    static constexpr const char* kCancelled = "\\cancel";
    static constexpr const char* kError = "error";

    static constexpr const char* kNotSeparated =
        "Images have not been separated by Tintiva.\nQuantitation may not be accurate!";
    static constexpr const char* kUnableToSave = "Unable to save image as %s\n";
    static constexpr const char* kFileReadOnly = "Please make sure file is not Read-only";
    static constexpr const char* kDataSetReadOnly =
        "Please make sure all files in Data Set are not Read-only";
    static constexpr const char* kCannotCreate = "Unable to create destination file";
    static constexpr const char* kNoRegion =
        "You have not selected a region to copy.\nWould you like to copy whole image to the file?";
    static constexpr const char* kNoDiskSpace = "Not enough disk space to do export or copy!\n";
    static constexpr const char* kNeedsAtLeast = "The specified path should have at least  ";
    /// The report of a document whose own file has gone: the file error without a file name.
    static constexpr const char* kSourceNotFound = "An unnamed file was not found.";

    CBlotaraImageDoc();
    ~CBlotaraImageDoc() override;

    /// The windows around every image document; null (the default) answers as a program without
    /// windows: every dialog cancelled, nothing else open.
    static ImageDocHost* SetHost(ImageDocHost* host);
    static ImageDocHost* Host();

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const char* path) override;
    BOOL OnSaveDocument(const char* path) override;
    /// Releases the draw-object managers, then the images.
    virtual void OnCloseDocument();
    void SetPathName(const char* path) override;

    /// The save prompt of modified draw objects, then the plain document's own question when the
    /// document itself is marked modified; FALSE when the user cancelled.
    virtual BOOL SaveModified();
    virtual BOOL DoSave(const char* path, BOOL replace);
    void OnFileSaveAs();
    /// Saves the selected region (image pixels) as a new file; the document stays on its file.
    void OnFileSaveRegion(const CRect& region);
    /// Whether Save Region applies: a region that is not empty and not the whole image.
    bool CanSaveRegion(const CRect& region) const;

    /// The engine of Save As, copies, region saves and object export: the chosen path, "\cancel",
    /// "error" (whole-image copy declined, disk too full) or "" (a step failed; what it wrote is
    /// deleted). A document whose own file has gone reports it and ends the command as a cancel
    /// does: nothing is asked, written or marked saved.
    std::string SaveImageAs(int mode, CRect region);

    /// Writes the shown image with its impulse noise filtered out (`weight` as the impulse filter
    /// takes it) as a new file beside the document, in the image's format and sample size, with a
    /// change record; the document stays on its file. A data set's shown channel goes beside the
    /// data set, named "<data set> <channel file>". The new file's path, or "" when nothing was
    /// written (the reason shown).
    std::string WriteFilteredCopy(double weight);
    /// The name of a filtered copy of `imagePath` in the folder of `beside`: "<name> filtered.<ext>",
    /// else "<name> filtered 2.<ext>", 3 and so on, the first whose image and object file do not
    /// exist and that no document has open.
    static std::string FilteredCopyPath(const std::string& imagePath, const std::string& beside);

    static BOOL SaveDrawObjects(DOMDoc* document, const std::string& imagePath);
    BOOL SaveChannelDrawObjects(const std::string& path);
    /// The file or its object file (".dox") exists without write permission.
    static BOOL IsImageFileReadOnly(const std::string& path);
    /// The probe "<path>$$$$$t" cannot be made, the data-set file or an entry of its folder is
    /// read-only.
    static BOOL IsDataSetReadOnly(const std::string& path);
    /// Every file of the data-set folder: 0 adds the owner's write permission, any other value
    /// takes every write permission away.
    void SetDataSetFilesAttribute(int attributes);
    /// Free bytes of the file system that holds `path` (64-bit; 0 when it cannot be asked).
    static std::uint64_t GetDiskFreeBytes(const std::string& path);
    /// The room a rectangle of `bytesPerSample` samples needs: its bytes and 2000.
    static std::uint64_t NeededBytes(const CRect& rect, int bytesPerSample);
    /// The change-log line of one written file: "<source>+<action>++M/D/YYYY+H:MM".
    static std::string ChangeRecord(const std::string& source, const char* action, const std::tm& when);

    /// Tells every view of the document that shows its images that they changed.
    virtual void NotifyContentsChanged();
    /// The first view on screen, in the document's view order, whose image's path is `imageName`
    /// in any letter case; null when none.
    ImageDocView* FindViewByImageName(const std::string& imageName) const;
    /// Hands `lines` to the view FindViewByImageName finds, to be drawn over its image.
    void HighlightLinesInView(const std::string& imageName, std::span<const ImageLineSegment> lines);

    BOOL IsReadOnly() const { return m_bReadOnly; }
    const std::string& ImagePath() const { return m_csImagePath; }
    const std::string& DataSetFile() const { return m_csDataSetFile; }
    const std::string& DataSetFolder() const { return m_csDataSetFolder; }
    DOMgrDoc* GetDOMgrDoc() const { return m_pDOMgrDoc.get(); }
    /// The merged (single image: the only) object manager.
    BLOTARA41MDrawObjectMgr* MergedManager() const;
    BLOTARA41MDrawObjectMgr* ChannelManager(int index) const;
    /// Any manager's objects need saving.
    bool AnyObjectsModified() const;
    void SetObjectsModified(bool modified);

    /// The channel's display flag: the overlay, its map window, printout and copies draw it.
    bool IsChannelShown(int channel) const override
    {
        return channel >= 0 && channel < static_cast<int>(m_bChannelShown.size()) &&
               m_bChannelShown[static_cast<std::size_t>(channel)] != 0;
    }

    std::array<BOOL, 4> m_bChannelShown{};
    int m_nCurrentChannel = -1;
    BOOL m_bSaveAsTiff = 0;

private:
    void createManagers(const char* path);
    void rebindManagers(const char* path);
    void saveAllObjects();
    bool checkDiskSpace(const std::string& destination, const CRect& rect, int bytesPerSample);

    /// Where a save goes and what it writes there, settled before anything is written.
    struct SaveTarget {
        SaveFileChoice choice;
        bool dataSet = false; ///< the whole data set is copied
        bool sourceIsDataSet = false;
        bool shortTable = false; ///< a colour table too short to copy the image file as it is
    };
    /// Asks for the destination until one is neither open nor read-only; nullopt when cancelled.
    std::optional<SaveTarget> chooseSaveTarget(int mode);
    std::string exportDrawObjects(const SaveFileChoice& choice);
    /// Writes the image files with their change records; a result when the save ends there.
    std::optional<std::string> writeSavedFiles(int mode, CRect& region, const SaveTarget& target);
    /// The document's objects and file after a whole-image save.
    void followSavedFile(int mode, const std::string& path);

    BOOL m_bReadOnly = 0;
    std::string m_csImagePath;
    std::string m_csDataSetFile;
    std::string m_csDataSetFolder;
    std::unique_ptr<DOMgrDoc> m_pDOMgrDoc;
    /// The channel object documents the holder lists; the holder does not own them.
    std::vector<std::unique_ptr<DOMDoc>> m_channelDocuments;
};
