// DiscardImage.cpp -- strip caches and the strip table they share: strips loaded on first touch,
// mapped to display values on the way, the oldest discarded when paging memory runs low.
#include "imag/DiscardImage.h"

#include <core/MemoryStatus.h>

#include <ui/MessageBox.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <new>

namespace {

/// The strip table: 17 chains, an id's chain chosen by id / 16; new entries go to the head, and a
/// walk goes chain 0 to 16, each from its head (the order that breaks ties between equal stamps).
constexpr std::size_t kBuckets = 17;
// One loaded strip. Ids are shared by all caches in the process, so the entry's stat names the
// owning cache beside the block, stamp, lock flag and mode bits; bit 0 of the mode means the strip
// must be written back to its source before it goes.
struct TableEntry {
    std::uint32_t id;
    MemStat stat;
};
std::array<std::vector<TableEntry>, kBuckets> g_table;
// Kept in step by AllocStrip and eraseStrip, so that CheckAndFreeAvailSpace can test the number of
// strips without walking the chains.
std::size_t g_entries = 0;
// Null means the system clock is used.
std::uint32_t (*g_stampClock)() = nullptr;

// Ids 1 to 15 fall in chain 0, 16 to 31 in chain 1, and 272 is back in chain 0, since 272 / 16 =
// 17.
std::vector<TableEntry>& chainOf(std::uint32_t id)
{
    return g_table[(id / 16) % kBuckets];
}

// The pointer leads into a chain's vector, so it holds only until an entry is inserted into or
// erased from that chain. Look the strip up again after any call that may load or discard strips.
MemStat* findStrip(std::int64_t id)
{
    // Real ids start at 1: a slot of 0 means "not loaded" and -1 is AllocStrip's failure, so
    // neither may match an entry.
    if (id <= 0)
        return nullptr;
    for (TableEntry& e : chainOf(static_cast<std::uint32_t>(id)))
        if (e.id == id)
            return &e.stat;
    return nullptr;
}

// Takes out the table entry only. The caller must have dealt with the block before, because its
// handle is lost with the entry.
void eraseStrip(std::uint32_t id)
{
    auto& chain = chainOf(id);
    for (auto it = chain.begin(); it != chain.end(); ++it)
        if (it->id == id) {
            // The erase invalidates the iterator, so the loop ends here; ids are unique and there
            // is no second match to find.
            chain.erase(it);
            --g_entries;
            return;
        }
}

std::uint32_t nowSeconds()
{
    return g_stampClock ? g_stampClock() : static_cast<std::uint32_t>(std::time(nullptr));
}

// UsedHandle's answer for a strip that is already locked in a fitting mode. It is a marker, not an
// address, so callers compare against it before they use the pointer.
void* const kLockedAlready = reinterpret_cast<void*>(-1);

/// Blocks of discarded strips kept for the next strip of the same size. A pass over an image
/// loads a strip and drops the one before every few rows; a new block each time was a heap round
/// trip with its zeroing, and page faults whenever the heap had given its top back to the system.
/// Four blocks cover a raw cache and a display cache reading it; the oldest spare makes way.
constexpr std::size_t kSpareBlocks = 4;
// The filled slots come first, oldest at index 0, and g_spareCount tells where they end.
std::array<MEMHANDLE, kSpareBlocks> g_spare{};
std::size_t g_spareCount = 0;

// Looks for a spare of exactly the wanted size before asking for new memory. The caller owns the
// block and must check it for null; it comes unlocked and zeroed either way.
MEMHANDLE takeBlock(std::uint32_t size)
{
    for (std::size_t i = 0; i < g_spareCount; ++i) {
        MEMHANDLE block = g_spare[i];
        if (MEM_LogSizeHandle(block) != size)
            continue;
        // Closes the gap and keeps the order by age: taking A from A, B, C leaves B, C, and the
        // third slot is cleared.
        std::copy(g_spare.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                  g_spare.begin() + static_cast<std::ptrdiff_t>(g_spareCount),
                  g_spare.begin() + static_cast<std::ptrdiff_t>(i));
        g_spare[--g_spareCount] = nullptr;
        // A strip starts as zeros whatever it held: what a source leaves unwritten reads as 0.
        std::memset(MEM_LockHandle(block), 0, size);
        MEM_UnlockHandle(block);
        return block;
    }
    return MEM_NewHandle(size, MEM_MOVEABLE | MEM_ZEROINIT);
}

// Takes ownership of a block, which must no longer be locked, since it may be freed or handed to
// another strip later.
void retireBlock(MEMHANDLE block)
{
    if (g_spareCount == kSpareBlocks) {
        MEM_FreeHandle(g_spare[0]);
        std::copy(g_spare.begin() + 1, g_spare.end(), g_spare.begin());
        --g_spareCount;
    }
    g_spare[g_spareCount++] = block;
}

// Gives the spares back to the system. CheckAndFreeAvailSpace does this before it drops any strip,
// as no spare has to be read again.
void freeSpareBlocks()
{
    for (std::size_t i = 0; i < g_spareCount; ++i)
        g_spare[i] = MEM_FreeHandle(g_spare[i]);
    g_spareCount = 0;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int32_t roundHalfAway(double v)
{
    return static_cast<std::int32_t>(std::lround(v));
}

/// The display value of v in the range low to high (which differ), before the contrast curve.
std::uint8_t rangeValue(std::int32_t v, std::int32_t high, std::int32_t low)
{
    // With low above high the range turns into a step: a value below low becomes low and shows 0,
    // any other becomes high and shows 255.
    const std::int32_t c = v < low ? low : (v > high ? high : v);
    // The fraction is cut off, not rounded: for a range of 100 to 300, 200 gives 100 / 200 * 255 =
    // 127.5, so 127, and only 300 reaches 255.
    const auto d = static_cast<std::int32_t>(static_cast<double>(c - low) / (high - low) * 255.0);
    return static_cast<std::uint8_t>(std::clamp(d, 0, 255));
}

} // namespace

// ---------------------------------------------------------------- ImageTransport

void ImageTransport::vGetData(void* buffer, CRect& rect)
{
    if (!bound)
        return;
    // A cache row holds one sample per pixel; the rows of an image with more would overrun it.
    if (bound->getSamplesPerPixel() != 1)
        return;
    // The image takes an origin and a size, where the cache works with edges.
    const _irect wanted{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    bound->openData();
    bound->getData(wanted, buffer);
    bound->closeData();
    // The cache's width is a multiple of 4: rows the image cut at its right edge are spread to the
    // cache's stride, last row first so none is overwritten before it moved.
    const std::int64_t past = static_cast<std::int64_t>(rect.right) - bound->getWidth();
    // Nothing to spread when the rect ends inside the image or lies wholly to the right of it. For
    // an image 10 wide and a rect from 0 to 12, past is 2 and each row arrives with 10 samples
    // instead of 12.
    if (past < 1 || wanted.w <= past)
        return;
    const std::int64_t bytes = sGetDataLength();
    const std::int64_t got = wanted.w - past;
    auto* b = static_cast<std::byte*>(buffer);
    const std::int64_t rows = std::min<std::int64_t>(wanted.h, bound->getHeight() - std::max(0, rect.top));
    // Row 0 is already in place, so the loop stops before it. A row's old and new positions can
    // overlap, hence memmove.
    for (std::int64_t r = rows - 1; r > 0; --r)
        std::memmove(b + r * wanted.w * bytes, b + r * got * bytes, static_cast<std::size_t>(got * bytes));
}

void ImageTransport::vSetData(void* buffer, CRect& rect)
{
    if (!bound || bound->getSamplesPerPixel() != 1)
        return;
    _irect wanted{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    // The image takes packed rows of what lies inside it: columns past its right edge stay behind.
    const std::int64_t past = static_cast<std::int64_t>(rect.right) - bound->getWidth();
    // Declared outside the block because buffer may point into it until setData has returned. The
    // caller's buffer is left as it was.
    std::vector<std::byte> packed;
    if (past >= 1 && wanted.w > past) {
        const std::int64_t bytes = sGetDataLength();
        const std::int64_t kept = wanted.w - past;
        // With 10 of 12 columns kept, 2 bytes a sample and 8 rows, this is 160 bytes instead of
        // 192.
        packed.resize(static_cast<std::size_t>(kept * bytes * std::max(wanted.h, 0)));
        for (std::int64_t r = 0; r < wanted.h; ++r)
            std::memcpy(packed.data() + r * kept * bytes,
                        static_cast<std::byte*>(buffer) + r * wanted.w * bytes,
                        static_cast<std::size_t>(kept * bytes));
        wanted.w = static_cast<std::int32_t>(kept);
        buffer = packed.data();
    }
    bound->openData();
    bound->setData(wanted, buffer);
    bound->closeData();
}

// Bytes per sample, taken from the first entry of the image's sample sizes: 16 bits give 2. It is
// 0 with no image bound or no sizes recorded.
std::int16_t ImageTransport::sGetDataLength()
{
    if (!bound)
        return 0;
    ImgInfo record;
    bound->getImgInfo(record);
    return record.bitsPerSample.empty() ? 0 : static_cast<std::int16_t>(record.bitsPerSample[0] / 8);
}

CRect ImageTransport::GetDataRect()
{
    if (!bound)
        return {};
    return {0, 0, bound->getWidth(), bound->getHeight()};
}

// ---------------------------------------------------------------- DiscardImage

DiscardImage::DiscardImage()
{
    // Until a caller sets a curve, the curve leaves every display value as it is.
    for (int i = 0; i < 256; ++i)
        lookupTable[i] = static_cast<std::uint8_t>(i);
}

DiscardImage::DiscardImage(CRect& rect, std::int16_t depth_, DataSource* source_, std::int32_t budget,
                           int collapse_, int sigmoidal_)
    : DiscardImage()
{
    sigmoidal = sigmoidal_;
    Create(rect, depth_, source_, budget, collapse_, 0);
}

// Strips fetched for writing are saved to the source here, so the source must outlive this cache.
DiscardImage::~DiscardImage()
{
    dropStrips();
}

void DiscardImage::Create(CRect& rect, std::int16_t depth_, DataSource* source_, std::int32_t budget,
                          int collapse_, int sigmoidal_)
{
    // Must come first: strips still waiting to be saved are written to the old source, with the
    // old rectangle, depth and lines per strip.
    dropStrips();
    // origRect keeps the rect as given, without the rounding below, so that vSetSkipFactor can
    // start again from it.
    dataRect = origRect = rect;
    source = source_;
    depth = depth_;
    stripBudget = budget;
    collapse = collapse_;
    sigmoidal = sigmoidal_;
    currentStrip = -1;
    currentStripPtr = nullptr;
    xSkip = ySkip = 1.0;
    originalWidth = dataRect.right - dataRect.left;
    // Rounds the width up to a multiple of 4: 10 becomes 12, and 12 stays 12. originalWidth keeps
    // the width before that.
    dataRect.right = dataRect.left + (originalWidth + 3) / 4 * 4;
    InitStrips();
}

// Divides the data into strips by the byte budget. The id slots are overwritten, not released, so
// loaded strips must be dropped before this is called. With depth 2, width 1000 and a budget of
// 65536, a line takes 2000 bytes and a strip holds 32 lines; a height of 100 then gives 100 / 32 +
// 1 = 4 strips.
void DiscardImage::InitStrips()
{
    const std::int64_t width = dataRect.right - dataRect.left;
    const std::int64_t height = dataRect.bottom - dataRect.top;
    const std::int64_t line = direction == 1 ? width : height;
    const std::int64_t lines = direction == 1 ? height : width;
    const std::int64_t perLine = static_cast<std::int64_t>(depth) * line;
    // A budget below one line would give strips of no lines: one line per strip instead.
    linesPerStrip = perLine > 0 ? static_cast<int>(std::max<std::int64_t>(1, stripBudget / perLine)) : 1;
    // The + 1 covers the partial strip at the end. When the lines divide evenly, as 96 by 32, the
    // last strip has an empty rect.
    numStrip = static_cast<int>(std::max<std::int64_t>(0, lines) / linesPerStrip + 1);
    stripIds.assign(static_cast<std::size_t>(numStrip) + 1, 0);
}

// Strips are bands of rows when direction is 1, and bands of columns otherwise. The last one is
// cut at the edge of the data, though its block has the full size.
CRect DiscardImage::GetRectOfStrip(int n) const
{
    const int l = linesPerStrip;
    if (direction == 1)
        return {dataRect.left, dataRect.top + n * l, dataRect.right,
                static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(dataRect.top) + (n + 1) * l,
                                                        dataRect.bottom))};
    return {dataRect.left + n * l, dataRect.top,
            static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(dataRect.left) + (n + 1) * l,
                                                    dataRect.right)),
            dataRect.bottom};
}

CRect DiscardImage::GetRectOfCurrentStrip() const
{
    return currentStrip < 0 ? CRect{} : GetRectOfStrip(currentStrip);
}

// Returns the address of a strip, loading it if needed. A cache keeps its current strip locked and
// unlocks it when another is asked for, so a returned pointer is good only until the next call for
// a different strip. An index out of range gives null, and a failed allocation throws
// std::bad_alloc.
void* DiscardImage::pvGetStripPtr(int index, int mode)
{
    if (index < 0 || index >= numStrip)
        return nullptr;
    // A cleared slot under the current index means the strip has left the table, so the remembered
    // pointer must not be used and the strip is fetched again.
    const bool currentGone = currentStrip >= 0 && stripIds[static_cast<std::size_t>(currentStrip)] == 0;
    if (index != currentStrip || currentGone) {
        if (currentStrip >= 0 && currentStrip != index &&
            stripIds[static_cast<std::size_t>(currentStrip)] != 0) {
            const std::uint32_t old = stripIds[static_cast<std::size_t>(currentStrip)];
            // Unlocked before the new strip is allocated, so that the old one can be discarded if
            // memory is short.
            UnUsedHandle(old);
            // Raw 16-bit strips are read once per pass: only the display strips are worth keeping.
            if (depth == 2 && privilegeLevel == 0)
                DiscardStrip(old);
        }
        void* p = nullptr;
        const std::uint32_t id = stripIds[static_cast<std::size_t>(index)];
        if (id != 0)
            p = UsedHandle(id, mode);
        // Reached when the strip was never loaded or its id is no longer in the table.
        if (!p) {
            const std::int32_t fresh = AllocStrip(mode);
            if (fresh == -1)
                throw std::bad_alloc();
            // Stored before the fill, because SaveStrip and RemoveStrip find a strip's place in
            // the image by looking for its id in these slots.
            stripIds[static_cast<std::size_t>(index)] = static_cast<std::uint32_t>(fresh);
            // The lock taken here protects the strip during the fill: when the source is itself a
            // cache, reading it can load more strips, and CheckAndFreeAvailSpace passes over
            // locked ones.
            p = UsedHandle(fresh, 0);
            if (p && p != kLockedAlready) {
                CRect rect = GetRectOfStrip(index);
                ReadSourceData(p, rect);
                // A strip fetched for writing must be saved when it goes, whatever the fill did.
                if (mode == 1)
                    findStrip(fresh)->mode |= 1;
            }
        }
        // When the strip was locked already there is no new address, and the remembered one stays.
        if (p && p != kLockedAlready) {
            currentStripPtr = p;
            currentStrip = index;
        }
        lastAccess = mode;
    }
    // The strip was fetched for reading and is now to be written. Asking again with mode 1 sets
    // its write bit; without that, DiscardStrip would drop the changes unsaved. A later read
    // leaves lastAccess at 1, so this happens once per fetch.
    if (lastAccess == 0 && mode == 1) {
        void* p = UsedHandle(stripIds[static_cast<std::size_t>(index)], 1);
        if (p && p != kLockedAlready)
            currentStripPtr = p;
        lastAccess = 1;
    }
    return currentStripPtr;
}

void* DiscardImage::pvGetLinePtr(int y, int mode)
{
    if (y < 0 || linesPerStrip <= 0)
        return nullptr;
    auto* strip = static_cast<std::byte*>(pvGetStripPtr(y / linesPerStrip, mode));
    if (!strip)
        return nullptr;
    return strip + static_cast<std::int64_t>(y % linesPerStrip) * depth * lineLength();
}

// Copies between the caller's packed rows and the strips: mode 1 writes into the strips, any other
// mode reads from them. Parts of the rect outside the data are skipped, and for those the caller's
// bytes stay untouched on a read.
void DiscardImage::copyRect(std::byte* user, CRect& rect, int mode)
{
    // The rect comes by reference, so the caller sees this shift: with dataRect.left at 100, a
    // rect from 10 to 20 becomes 110 to 120.
    if (rect.left < dataRect.left)
        rect.OffsetRect(dataRect.left, 0);
    if (rect.top < dataRect.top)
        rect.OffsetRect(0, dataRect.top);
    const std::int64_t width = rect.right - rect.left;
    if (width <= 0)
        return;
    const std::int64_t line = dataRect.right - dataRect.left; // pixels of a row, whatever the strips hold
    const int x0 = rect.left - dataRect.left;
    // For data 100 wide from 0 and a rect from 90 to 110, x0 is 90 and columns 90 to 99 are
    // copied, 10 of the 20 in the caller's row.
    const std::int64_t from = std::clamp<std::int64_t>(x0, 0, line);
    const std::int64_t to = std::clamp<std::int64_t>(x0 + width, 0, line);
    const auto copy = [mode](std::byte* image, std::byte* mine, std::int64_t bytes) {
        if (mode == 1)
            std::memcpy(image, mine, static_cast<std::size_t>(bytes));
        else
            std::memcpy(mine, image, static_cast<std::size_t>(bytes));
    };
    // In column strips neighbouring pixels of a row lie in different lines, so every pixel needs
    // its own line pointer.
    if (direction != 1) {
        // user moves on in the loop header, so a row skipped by continue still takes its space in
        // the caller's buffer.
        for (int y = rect.top; y < rect.bottom; ++y, user += width * depth) {
            const int row = y - dataRect.top;
            if (row < 0 || y >= dataRect.bottom)
                continue;
            for (std::int64_t c = from; c < to; ++c)
                if (auto* p = static_cast<std::byte*>(pvGetLinePtr(static_cast<int>(c), mode)))
                    copy(p + static_cast<std::int64_t>(row) * depth, user + (c - x0) * depth, depth);
        }
        return;
    }
    for (int y = rect.top; y < rect.bottom; ++y, user += width * depth) {
        const int row = y - dataRect.top;
        if (row < 0 || y >= dataRect.bottom || to <= from)
            continue;
        auto* p = static_cast<std::byte*>(pvGetLinePtr(row, mode));
        if (p)
            copy(p + from * depth, user + (from - x0) * depth, (to - from) * depth);
    }
}

void DiscardImage::vGetData(void* buffer, CRect& rect)
{
    copyRect(static_cast<std::byte*>(buffer), rect, 0);
}

// Only the strips change here; the source receives the data when they are discarded, be it for
// memory, by vReload or by the destructor.
void DiscardImage::vSetData(void* buffer, CRect& rect)
{
    copyRect(static_cast<std::byte*>(buffer), rect, 1);
}

std::uint8_t DiscardImage::CalcCollapse(std::int32_t v) const
{
    // An empty range has no scale, and rangeValue would divide by zero.
    if (high == low)
        return 0;
    const std::uint8_t value = rangeValue(v, high, low);
    return sigmoidal ? lookupTable[value] : value;
}

// One entry for every value a sample can take, with the range and the curve already applied. It
// therefore has to be rebuilt when high, low or sigmoidal changes.
void DiscardImage::rebuildCollapseTable()
{
    const std::size_t entries = source && source->sGetDataLength() == 1 ? 256 : 65536;
    collapseTable.resize(entries);
    for (std::size_t v = 0; v < entries; ++v)
        collapseTable[v] = CalcCollapse(static_cast<std::int32_t>(v));
}

// Strips already loaded keep the values mapped with the former range until they are read again,
// for instance after vReload.
void DiscardImage::vSetHighLowValue(std::int32_t high_, std::int32_t low_)
{
    high = high_;
    low = low_;
    // The full table is built only for large images, by the same limit fillRows tests; smaller
    // ones go through linearDisplayValues.
    if (static_cast<std::int64_t>(origRect.Width()) + origRect.Height() >= 65536)
        rebuildCollapseTable();
}

void DiscardImage::SetSigmoidal(int flag)
{
    sigmoidal = flag;
    if (!collapseTable.empty())
        rebuildCollapseTable();
}

// The table must have as many entries as lookupTable, one for each display value; null leaves the
// present curve in place.
void DiscardImage::SetLookupTable(const std::uint8_t* table)
{
    if (table)
        std::memcpy(lookupTable, table, sizeof lookupTable);
}

void DiscardImage::ReadSourceData(void* buffer, CRect& rect)
{
    if (!source)
        return;
    if (direction != 1) {
        // Column strips hold their columns one after another: filled by rows, then turned.
        const std::int64_t w = rect.right - rect.left;
        const std::int64_t h = rect.bottom - rect.top;
        if (w <= 0 || h <= 0)
            return;
        // Starts as zeros, so rows that fillRows skips stay 0. For 2 columns and 3 rows, the pixel
        // at row 1, column 1 moves from index 1 * 2 + 1 = 3 to 1 * 3 + 1 = 4.
        std::vector<std::byte> rows(static_cast<std::size_t>(w * h * depth));
        fillRows(rows.data(), rect);
        auto* out = static_cast<std::byte*>(buffer);
        for (std::int64_t r = 0; r < h; ++r)
            for (std::int64_t i = 0; i < w; ++i)
                std::memcpy(out + (i * h + r) * depth, rows.data() + (r * w + i) * depth,
                            static_cast<std::size_t>(depth));
        return;
    }
    fillRows(buffer, rect);
}

// Gives the source column for each output column. The list is kept, since strips of rows share the
// same left edge and width, and is rebuilt when one of its inputs changes. The reference is to a
// member that the next rebuild overwrites.
const std::vector<std::int32_t>& DiscardImage::sourceColumns(int left, std::int64_t width, int sourceBytes,
                                                             std::int64_t sourceLine)
{
    if (columnsFor.left == left && columnsFor.width == width && columnsFor.skip == xSkip &&
        columnsFor.sourceBytes == sourceBytes && columnsFor.sourceLine == sourceLine)
        return columns;
    columns.resize(static_cast<std::size_t>(std::max<std::int64_t>(width, 0)));
    const double x0 = left * xSkip;
    for (std::int64_t i = 0; i < width; ++i) {
        const double x = x0 + static_cast<double>(i) * xSkip;
        // One-byte sources round the offset and others cut it off: with left 0 and a skip of 2.5,
        // the columns are 0, 3, 5, 8 for one and 0, 2, 5, 7 for the other.
        std::int64_t at = roundHalfAway(x0) +
                          (sourceBytes == 1 ? roundHalfAway(x - x0) : static_cast<std::int64_t>(x - x0));
        // The rounded-up width of a sub-sampled view reaches a little past the source's line.
        at = std::clamp<std::int64_t>(at, 0, std::max<std::int64_t>(sourceLine - 1, 0));
        columns[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(at);
    }
    columnsFor = {left, width, xSkip, sourceBytes, sourceLine};
    return columns;
}

// Display values for the range alone. The curve is left out and applied at each lookup, so a
// changed curve needs no rebuild here. Must not be called with high equal to low, as rangeValue
// divides by their difference.
const std::vector<std::uint8_t>& DiscardImage::linearDisplayValues(std::size_t entries)
{
    if (linearValues.size() == entries && linearHigh == high && linearLow == low)
        return linearValues;
    linearValues.resize(entries);
    for (std::size_t v = 0; v < entries; ++v)
        linearValues[v] = rangeValue(static_cast<std::int32_t>(v), high, low);
    linearHigh = high;
    linearLow = low;
    return linearValues;
}

namespace {

/// Converts one row: output column i takes the sample at source column at[i] through `put`.
template <class Sample, class Put>
void convertRow(const std::byte* line, const std::int32_t* at, std::int64_t width, std::byte* out, int depth,
                Put put)
{
    for (std::int64_t i = 0; i < width; ++i, out += depth) {
        Sample s;
        // Copied by bytes because the row need not be aligned for Sample. The column has to lie
        // inside the line, which the clamp in sourceColumns sees to.
        std::memcpy(&s, line + static_cast<std::size_t>(at[i]) * sizeof(Sample), sizeof(Sample));
        put(static_cast<std::int32_t>(s), out);
    }
}

} // namespace

// Fills a zeroed buffer with the rows of rect, one after another. Rows that get no source line
// keep their zeros.
void DiscardImage::fillRows(void* buffer, CRect& rect)
{
    // Nothing to convert: the source writes straight into the buffer, at its own bytes per sample.
    if (xSkip == 1.0 && ySkip == 1.0 && collapse == 0) {
        source->vGetData(buffer, rect);
        return;
    }
    auto* cache = dynamic_cast<DiscardImage*>(source);
    if (!cache)
        return; // sub-sampling and collapsing read lines of a cache; other sources leave zeros
    const int sourceBytes = cache->sGetDataLength();
    const std::size_t entries = sourceBytes == 1 ? 256u : 65536u;
    // The size test rejects a table built for samples of another width, which could be indexed
    // past its end.
    const bool useTable = collapse && !collapseTable.empty() && collapseTable.size() == entries &&
                          static_cast<std::int64_t>(origRect.Width()) + origRect.Height() > 65535;
    const std::int64_t width = rect.right - rect.left;
    const std::int64_t sourceLine = cache->dataRect.right - cache->dataRect.left;
    const std::int64_t sourceLines = cache->dataRect.bottom - cache->dataRect.top;
    if (width <= 0)
        return;
    const std::int32_t* at = sourceColumns(rect.left, width, sourceBytes, sourceLine).data();
    // The display value of a sample as CalcCollapse gives it: from the large-image table, or
    // from the range's table and the contrast curve as it stands now.
    const std::uint8_t* linear = nullptr;
    // Stays null for an empty range, which convert then shows as 0.
    if (collapse && !useTable && high != low)
        linear = linearDisplayValues(entries).data();
    const std::uint8_t* curve = sigmoidal ? lookupTable : nullptr;
    const std::uint8_t* table = useTable ? collapseTable.data() : nullptr;
    const int outDepth = depth;
    // The kind of conversion is picked once per row, and the loop over the pixels runs without
    // these tests.
    const auto convert = [&](const std::byte* line, std::byte* out) {
        const auto run = [&](auto put) {
            if (sourceBytes == 1)
                convertRow<std::uint8_t>(line, at, width, out, outDepth, put);
            else
                convertRow<std::uint16_t>(line, at, width, out, outDepth, put);
        };
        // In two-byte output the display value goes in the first byte and 0 in the second: 200 is
        // stored as 200, 0.
        const auto show = [outDepth](std::uint8_t d, std::byte* o) {
            o[0] = std::byte{d};
            if (outDepth == 2)
                o[1] = std::byte{0};
        };
        if (!collapse) {
            if (outDepth == 1)
                run([](std::int32_t v, std::byte* o) { o[0] = static_cast<std::byte>(v); });
            else
                run([](std::int32_t v, std::byte* o) {
                    const auto s = static_cast<std::uint16_t>(v);
                    std::memcpy(o, &s, 2);
                });
        } else if (table)
            run([&](std::int32_t v, std::byte* o) { show(table[v], o); });
        else if (!linear)
            run([&](std::int32_t, std::byte* o) { show(0, o); }); // an empty range shows 0
        else if (curve)
            run([&](std::int32_t v, std::byte* o) { show(curve[linear[v]], o); });
        else
            run([&](std::int32_t v, std::byte* o) { show(linear[v], o); });
    };
    // A source of column strips gives its rows through vGetData.
    std::vector<std::byte> sourceRowCopy;
    if (cache->direction != 1)
        sourceRowCopy.resize(static_cast<std::size_t>(sourceLine * sourceBytes));
    double y = rect.top * ySkip;
    auto* out = static_cast<std::byte*>(buffer);
    for (int r = rect.top; r < rect.bottom; ++r, y += ySkip, out += width * depth) {
        const auto sourceRow = static_cast<std::int64_t>(y);
        // The loop header still advances y and out, so later rows keep their places.
        if (sourceRow >= sourceLines)
            continue;
        const std::byte* line = nullptr;
        // This may load a strip in the source cache and release the one before, so each line is
        // converted before the next is asked for.
        if (cache->direction == 1)
            line = static_cast<const std::byte*>(cache->pvGetLinePtr(static_cast<int>(sourceRow), 0));
        else {
            CRect whole{cache->dataRect.left, cache->dataRect.top + static_cast<int>(sourceRow),
                        cache->dataRect.right, cache->dataRect.top + static_cast<int>(sourceRow) + 1};
            cache->vGetData(sourceRowCopy.data(), whole);
            line = sourceRowCopy.data();
        }
        if (line)
            convert(line, out);
    }
}

// Factors of 1 or less count as 1. Each call starts from origRect, so factors replace one another
// instead of multiplying. A width of 1000 with x = 3 becomes 333, then 336 after rounding up to a
// multiple of 4.
void DiscardImage::vSetSkipFactor(double x, double y)
{
    if (!source || (x == xSkip && y == ySkip))
        return;
    dataRect = origRect;
    xSkip = x > 1 ? x : 1.0;
    ySkip = y > 1 ? y : 1.0;
    dataRect.left = roundHalfAway(dataRect.left / xSkip);
    dataRect.right = roundHalfAway(dataRect.right / xSkip);
    dataRect.top = roundHalfAway(dataRect.top / ySkip);
    dataRect.bottom = roundHalfAway(dataRect.bottom / ySkip);
    originalWidth = dataRect.right - dataRect.left;
    dataRect.right = dataRect.left + (originalWidth + 3) / 4 * 4;
    vReload();
    InitStrips();
}

void DiscardImage::vSetDirectionFlag(int d)
{
    if (d == direction)
        return;
    // Before the direction changes, because SaveStrip reads the strips' layout from it.
    vReload();
    direction = d;
    InitStrips();
}

// Empties the cache: each strip is unlocked and discarded, with written ones saved first, so the
// next access reads from the source again.
void DiscardImage::vReload()
{
    for (std::uint32_t& id : stripIds)
        if (id != 0) {
            const std::uint32_t gone = id;
            UnUsedHandle(gone);
            // A successful discard clears the slot through RemoveStrip. The slot is cleared here
            // when the id was no longer in the table.
            if (!DiscardStrip(gone))
                id = 0;
        }
    currentStrip = -1;
    currentStripPtr = nullptr;
}

void DiscardImage::dropStrips()
{
    vReload();
}

// ---------------------------------------------------------------- the strip table

void DiscardImage::SetStampClock(std::uint32_t (*clock)())
{
    g_stampClock = clock;
}

// Counts the strips of all caches together.
std::size_t DiscardImage::StripCount()
{
    return g_entries;
}

// Gets a zeroed block and enters it in the table as this cache's strip, unlocked. Returns the new
// id, or -1 for a size out of range or when no memory is left.
std::int32_t DiscardImage::AllocStrip(int mode)
{
    try {
        CheckAndFreeAvailSpace();
        // The 4 extra bytes are added to every strip, so a total of 4 or less means there are no
        // pixels. Depth 2, 32 lines of 1000 pixels make 64004.
        const std::int64_t size = static_cast<std::int64_t>(depth) * linesPerStrip * lineLength() + 4;
        if (size <= 4 || size > 0x7FFFFFFF)
            return -1;
        MEMHANDLE block = takeBlock(static_cast<std::uint32_t>(size));
        if (!block)
            return -1;
        m_FilledMemory += static_cast<std::uint64_t>(size);
        // Takes the lowest free id. Ids of discarded strips are used again, so none may be kept
        // after its strip has gone.
        std::uint32_t id = 1;
        while (findStrip(id))
            ++id;
        auto& chain = chainOf(id);
        // Each privilege level adds 65535 seconds, about 18 hours, to the stamp, so strips of a
        // higher level look newer and are discarded later.
        chain.insert(
            chain.begin(),
            TableEntry{id, MemStat{block, nowSeconds() + static_cast<std::uint32_t>(privilegeLevel) * 65535u,
                                   0, mode, this}});
        ++g_entries;
        return static_cast<std::int32_t>(id);
    } catch (const std::bad_alloc&) {
        AfxMessageBox(kStripOutOfMemoryText);
        return -1;
    }
}

// Locks a strip for use and returns its address, null for an unknown id, or kLockedAlready when
// the present lock will do.
void* DiscardImage::UsedHandle(std::int32_t id, int mode)
{
    MemStat* s = findStrip(id);
    if (!s)
        return nullptr;
    if (s->locked) {
        if ((s->mode & 1) || mode != 1) {
            s->stamp += static_cast<std::uint32_t>(s->owner->privilegeLevel) * 65535u;
            return kLockedAlready;
        }
        // Locked for reading but now wanted for writing: the lock is released and taken again
        // below, where the write bit is added.
        MEM_UnlockHandle(s->handle);
        s->locked = 0;
    }
    // In this mode the stamp follows the last use; otherwise it keeps the time of loading, and the
    // strips loaded first go first.
    if (m_bMode == 1)
        s->stamp = nowSeconds();
    s->locked = 1;
    s->mode |= mode;
    return MEM_LockHandle(s->handle);
}

// The strip stays in the table with its contents; it only becomes open to discarding.
void DiscardImage::UnUsedHandle(std::int32_t id)
{
    MemStat* s = findStrip(id);
    if (s && s->locked) {
        MEM_UnlockHandle(s->handle);
        s->locked = 0;
    }
}

void DiscardImage::CheckAndFreeAvailSpace()
{
    // Asked first: reading the memory figures costs more than a strip's whole fetch.
    if (g_entries <= 4)
        return;
    const std::uint64_t total = HowMuchMemory(1 | 2 | 4);
    if (HowMuchMemory(1 | 2 | 8) < total / 10)
        freeSpareBlocks();
    // Goes on until a tenth of the total is available again or 4 strips are left, counted over all
    // caches.
    while (HowMuchMemory(1 | 2 | 8) < total / 10 && g_entries > 4) {
        // The oldest strip not in use; a strip locked as some cache's current one stays.
        const TableEntry* oldest = nullptr;
        for (const auto& chain : g_table)
            for (const TableEntry& e : chain)
                if (!e.stat.locked && (!oldest || e.stat.stamp < oldest->stat.stamp))
                    oldest = &e;
        // Without this return the loop would never end when every strip is locked.
        if (!oldest || !DiscardStrip(static_cast<std::int32_t>(oldest->id)))
            return;
    }
}

// The strip may belong to another cache than the one called, since memory is reclaimed across all
// of them, so saving and slot clearing go through its owner. Returns 0 when the id is unknown.
int DiscardImage::DiscardStrip(std::int32_t id)
{
    MemStat* s = findStrip(id);
    if (!s)
        return 0;
    DiscardImage* owner = s->owner;
    if (s->mode & 1)
        owner->SaveStrip(id);
    // Saving can load and discard strips when the source is a cache, and that moves table entries,
    // so the earlier pointer is not used again.
    s = findStrip(id);
    if (s->locked) {
        MEM_UnlockHandle(s->handle);
        s->locked = 0;
    }
    // Locks are counted, and a block must be wholly unlocked before it goes to the spares.
    while (MEM_LockCount(s->handle) > 0)
        MEM_UnlockHandle(s->handle);
    m_FilledMemory -= MEM_LogSizeHandle(s->handle);
    // The handle is read from the entry, so this has to precede eraseStrip.
    retireBlock(s->handle);
    owner->RemoveStrip(id);
    eraseStrip(static_cast<std::uint32_t>(id));
    return 1;
}

// Clears the slot so that the next access loads the strip afresh, and forgets the current pointer
// if it led into this strip.
void DiscardImage::RemoveStrip(std::int32_t id)
{
    for (std::size_t n = 0; n < stripIds.size(); ++n)
        if (stripIds[n] == static_cast<std::uint32_t>(id)) {
            stripIds[n] = 0;
            if (currentStrip == static_cast<int>(n)) {
                currentStrip = -1;
                currentStripPtr = nullptr;
            }
        }
}

// Writes a strip back to the source at the rect its slot stands for. Without a source nothing is
// saved.
void DiscardImage::SaveStrip(std::int32_t id)
{
    MemStat* s = findStrip(id);
    if (!s || !source)
        return;
    for (std::size_t n = 0; n < stripIds.size(); ++n)
        if (stripIds[n] == static_cast<std::uint32_t>(id)) {
            CRect rect = GetRectOfStrip(static_cast<int>(n));
            auto* p = static_cast<std::byte*>(MEM_LockHandle(s->handle));
            if (direction == 1)
                source->vSetData(p, rect);
            else {
                // Back to rows for the source.
                const std::int64_t w = rect.right - rect.left;
                const std::int64_t h = rect.bottom - rect.top;
                // The reverse of the turn in ReadSourceData: index i * h + r in the strip goes
                // back to r * w + i.
                std::vector<std::byte> rows(
                    static_cast<std::size_t>(std::max<std::int64_t>(w * h * depth, 0)));
                for (std::int64_t r = 0; r < h; ++r)
                    for (std::int64_t i = 0; i < w; ++i)
                        std::memcpy(rows.data() + (r * w + i) * depth, p + (i * h + r) * depth,
                                    static_cast<std::size_t>(depth));
                source->vSetData(rows.data(), rect);
            }
            MEM_UnlockHandle(s->handle);
            s = findStrip(id);
            // The source now has the data, so the write bit is cleared and the strip is not saved
            // a second time.
            if (s)
                s->mode &= ~1;
            return;
        }
}
