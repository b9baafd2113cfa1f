// imag/DiscardImage.h -- strip caches over image data: strips of a fixed byte budget loaded on first
// touch, mapped to 8-bit display values on the way, and discarded oldest first across all caches
// when the machine runs short of memory.
#pragma once

#include "imag/Img.h"

#include <core/Memory.h>

#include <ui/Types.h>

#include <cstddef>
#include <cstdint>
#include <vector>

/// Where a cache's strips come from.
class DataSource {
public:
    DataSource() = default;
    DataSource(const DataSource&) { }
    DataSource& operator=(const DataSource&) { return *this; }
    virtual ~DataSource() = default;

    /// Fills `buffer` with the rectangle's samples, rows packed.
    virtual void vGetData(void* buffer, CRect& rect) = 0;
    /// Stores the rectangle's samples from packed rows.
    virtual void vSetData(void* buffer, CRect& rect) = 0;
    /// Bytes per sample.
    virtual std::int16_t sGetDataLength() = 0;
    virtual CRect GetDataRect() = 0;
};

/// The data source over one image; does nothing while unbound.
class ImageTransport : public DataSource {
public:
    ImageTransport() = default;
    void Init(Img* image) { bound = image; }
    Img* pGetImage() const { return bound; }

    /// Rows past the image's right edge keep what the buffer held there.
    void vGetData(void* buffer, CRect& rect) override;
    void vSetData(void* buffer, CRect& rect) override;
    std::int16_t sGetDataLength() override;
    CRect GetDataRect() override;

private:
    Img* bound = nullptr;
};

/// One entry of the strip table shared by every cache.
struct MemStat {
    MEMHANDLE handle = nullptr;
    std::uint32_t stamp = 0;
    int locked = 0;
    int mode = 0;
    class DiscardImage* owner = nullptr;
};

/// A strip cache over a data source, itself a data source (a display cache reads a raw cache).
/// Not copyable: a copy would share the strip ids of the original and free them twice.
class DiscardImage : public DataSource {
public:
    DiscardImage();
    DiscardImage(CRect& rect, std::int16_t depth, DataSource* source, std::int32_t budget, int collapse,
                 int sigmoidal);
    DiscardImage(const DiscardImage&) = delete;
    DiscardImage& operator=(const DiscardImage&) = delete;
    ~DiscardImage() override;

    /// Binds the cache to `rect` of `source`. A budget below one row (or column) still gives one
    /// row per strip.
    void Create(CRect& rect, std::int16_t depth, DataSource* source, std::int32_t budget, int collapse,
                int sigmoidal);
    void InitStrips();
    CRect GetRectOfStrip(int n) const;
    CRect GetRectOfCurrentStrip() const;
    /// The strip's memory, loaded when needed; `mode` 1 marks it written (saved back when it goes).
    /// Throws std::bad_alloc when no memory can be had.
    void* pvGetStripPtr(int index, int mode);
    void* pvGetCurrentStripPtr() const { return currentStripPtr; }
    /// Line y of the data rectangle (rows for row strips, columns otherwise).
    void* pvGetLinePtr(int y, int mode);

    void vGetData(void* buffer, CRect& rect) override;
    void vSetData(void* buffer, CRect& rect) override;
    std::int16_t sGetDataLength() override { return depth; }
    CRect GetDataRect() override { return dataRect; }

    void vSetHighLowValue(std::int32_t high, std::int32_t low);
    void SetSigmoidal(int flag);
    void GetHighLowValue(std::int32_t& h, std::int32_t& l) const
    {
        h = high;
        l = low;
    }
    int GetSigmoidal() const { return sigmoidal; }
    void SetLookupTable(const std::uint8_t* table);
    std::uint8_t* pGetLookupTable() { return lookupTable; }
    void vSetSkipFactor(double x, double y);
    void vSetDirectionFlag(int d);
    void vReload();

    int iGetNumStrip() const { return numStrip; }
    int iGetCurrentStrip() const { return currentStrip; }
    int iGetOriginalWidth() const { return originalWidth; }
    int iGetLinesPerStrip() const { return linesPerStrip; }
    int iGetPrivilegeLevel() const { return privilegeLevel; }
    void vSetPrivilegeLevel(int level) { privilegeLevel = level; }
    void EnableDiscarding() { discarding = 1; }
    void DisableDiscarding() { discarding = 0; }
    double GetXSkip() const { return xSkip; }
    double GetYSkip() const { return ySkip; }
    std::uint32_t StripId(int n) const
    {
        return n >= 0 && n < static_cast<int>(stripIds.size()) ? stripIds[n] : 0;
    }

    /// The display value of a sample through the range (and the curve when sigmoidal).
    std::uint8_t CalcCollapse(std::int32_t v) const;
    std::uint8_t LookUpCollapse(std::int32_t v) const { return collapseTable[static_cast<std::size_t>(v)]; }

    // ---- the strip table of all caches
    static void ReadingMode() { m_bMode = 0; }
    static void ViewingingMode() { m_bMode = 1; }
    /// A new strip block for this cache; its id, or -1 when no memory can be had.
    std::int32_t AllocStrip(int mode);
    /// Locks the strip; its memory, reinterpret_cast<void*>(-1) when it is locked already, null
    /// when unknown.
    static void* UsedHandle(std::int32_t id, int mode);
    static void UnUsedHandle(std::int32_t id);
    /// Discards the oldest unlocked strips while paging memory is below a tenth of its total.
    static void CheckAndFreeAvailSpace();
    /// Saves a written strip to its source, frees it and forgets it; 1 done, 0 not.
    static int DiscardStrip(std::int32_t id);
    void RemoveStrip(std::int32_t id);
    void SaveStrip(std::int32_t id);
    static std::uint64_t FilledMemory() { return m_FilledMemory; }
    static std::size_t StripCount();
    /// Replaces the clock of the strip stamps (seconds); null restores the wall clock.
    static void SetStampClock(std::uint32_t (*clock)());

protected:
    virtual void ReadSourceData(void* buffer, CRect& rect);

private:
    std::int64_t lineLength() const
    {
        return direction == 1 ? dataRect.right - dataRect.left : dataRect.bottom - dataRect.top;
    }
    void dropStrips();
    void rebuildCollapseTable();
    // Reading and writing must clip and walk the strips identically, or a written block would not
    // read back the same; mode 1 copies from `user` into the image, 0 the other way.
    void copyRect(std::byte* user, CRect& rect, int mode);
    /// Fills `buffer` with the rectangle's values, rows packed.
    void fillRows(void* buffer, CRect& rect);
    /// The source column of each output column of a strip starting at column `left`; every row
    /// of every strip of the same width takes the same columns, so they are worked out once.
    const std::vector<std::int32_t>& sourceColumns(int left, std::int64_t width, int sourceBytes,
                                                   std::int64_t sourceLine);
    /// The display value of every source value before the contrast curve, for the range in
    /// force: the values CalcCollapse computes, once instead of per sample.
    const std::vector<std::uint8_t>& linearDisplayValues(std::size_t entries);

    std::int16_t depth = 0;
    int numStrip = 0;
    int direction = 1;
    int currentStrip = -1;
    std::int32_t stripBudget = 0;
    int linesPerStrip = 0;
    int originalWidth = 0;
    std::int32_t high = 0;
    std::int32_t low = 0;
    void* currentStripPtr = nullptr;
    int collapse = 0;
    int sigmoidal = 0;
    int privilegeLevel = 0;
    CRect dataRect;
    CRect origRect;
    double xSkip = 1.0;
    double ySkip = 1.0;
    std::vector<std::uint32_t> stripIds;
    int lastAccess = 0;
    std::vector<std::uint8_t> collapseTable;
    std::uint8_t lookupTable[256] = {};
    DataSource* source = nullptr;
    int discarding = 1;

    // Worked-out tables of the strip fill, each with what it was worked out for.
    std::vector<std::int32_t> columns;
    struct {
        int left = 0;
        std::int64_t width = -1;
        double skip = 0;
        int sourceBytes = 0;
        std::int64_t sourceLine = 0;
    } columnsFor;
    std::vector<std::uint8_t> linearValues;
    std::int32_t linearHigh = 0;
    std::int32_t linearLow = 0;

    static inline int m_bMode = 1;
    static inline std::uint64_t m_FilledMemory = 0;
};

/// The text of the message shown when no strip memory can be had.
inline constexpr const char* kStripOutOfMemoryText =
    "Blotara is out of memory\nIt might not be able to display images or to do quantitation\nClose some "
    "images or applications!";
