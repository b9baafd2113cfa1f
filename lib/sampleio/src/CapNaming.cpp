// CapNaming.cpp -- the process-wide instrument type, index position and capillary map, and names.
#include <sampleio/CapNaming.h>

#include <sampleio/ErrorCode.h>
#include <ui/MessageBox.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Converts between three ways of naming a place on a plate: an index, a row and column pair, and a
// text such as H12. One NamingState, guarded by one mutex, holds the instrument's sizes and the
// index position; both setters change it and then rebuild the tables that MapCapIndex reads.
// Public methods that need the state take the lock and pass it to unlocked helpers, with offsetsOf
// and indexOf as the two opposite conversions beneath them. CalcWellIDUsage works out how many
// suffixes keep sample names distinct, and ComposeCapFilePath appends that many.
struct NamingState {
    CInstrumentType type = kInstrument96;
    int capillaries = 96;
    int wells = 96;
    int capillaryRows = 8;
    int wellRows = 8;
    int position = 0;
    // Both offsets are 0 or 1 and are added after scaling, so with 16 well rows over 8 capillary
    // rows they pick one well of each 2 by 2 block.
    int rowOffset = 0;
    int columnOffset = 0;
    std::vector<int> wellToCap; // empty until a type or position is set
    std::vector<int> capToWell;
};

// The mutex is not recursive: code holding it may call the helpers in this namespace, but not a
// public method that locks again.
std::mutex& stateLock()
{
    static std::mutex lock;
    return lock;
}

NamingState& state()
{
    static NamingState s;
    return s;
}

struct Layout {
    int count;
    int rows;
    // Well rows per capillary row: 16 / 8 = 2 for kInstrument96On384, otherwise 1.
    int factor;
    bool scaled;
};

Layout layoutOf(const NamingState& s, bool capillaryLayout, bool ignoreIndexPosition)
{
    Layout l;
    l.count = capillaryLayout ? s.capillaries : s.wells;
    l.rows = capillaryLayout ? s.capillaryRows : s.wellRows;
    l.scaled = capillaryLayout && !ignoreIndexPosition;
    l.factor = l.scaled ? s.wellRows / s.capillaryRows : 1;
    return l;
}

// Indexes count backwards from the far corner, down each column. With 96 wells in 8 rows, index 0
// gives k = 95, so row 95 % 8 = 7 and column 95 / 8 = 11, while index 95 gives row 0, column 0.
// The index is not range-checked here: index 96 gives k = -1 and a row of -1.
void offsetsOf(const NamingState& s, int index, int* row, int* column, bool capillaryLayout, bool ignore)
{
    Layout l = layoutOf(s, capillaryLayout, ignore);
    // 64-bit so that an index far outside the layout cannot overflow.
    long long k = static_cast<long long>(l.count) - index - 1;
    long long r = (k % l.rows) * l.factor + (l.scaled ? s.rowOffset : 0);
    long long c = (k / l.rows) * l.factor + (l.scaled ? s.columnOffset : 0);
    if (row)
        *row = static_cast<int>(r < INT_MIN ? INT_MIN : r > INT_MAX ? INT_MAX : r);
    if (column)
        *column = static_cast<int>(c < INT_MIN ? INT_MIN : c > INT_MAX ? INT_MAX : c);
}

// Inverse of offsetsOf. For kInstrument96On384 at position 0, capillary row 14 and column 22 give
// 96 - 11 * 8 - 7 - 1 = 0.
int indexOf(const NamingState& s, int row, int column, bool capillaryLayout, bool ignore)
{
    Layout l = layoutOf(s, capillaryLayout, ignore);
    const int columns = l.count / l.rows;
    long long r = row;
    long long c = column;
    if (l.scaled) {
        r -= s.rowOffset;
        c -= s.columnOffset;
    }
    // The remainder test rejects wells that lie between capillaries: with factor 2, row 15 leaves
    // 1 and yields -1. Range is tested first, so the remainders are taken of non-negative values.
    if (r < 0 || r >= static_cast<long long>(l.factor) * l.rows || c < 0 ||
        c >= static_cast<long long>(l.factor) * columns || r % l.factor != 0 || c % l.factor != 0)
        return -1;
    return static_cast<int>(l.count - (c / l.factor) * l.rows - (r / l.factor) - 1);
}

// The index position is applied to capillary indexes, so the text names the well a capillary
// stands in. On a plain 96 layout index 0 gives H12 and index 95 gives A01.
std::string suffixOf(const NamingState& s, int index, bool capillaryLayout)
{
    int row = 0, column = 0;
    offsetsOf(s, index, &row, &column, capillaryLayout, false);
    std::string out(1, static_cast<char>('A' + row));
    // The last two digits of the number, with a leading zero below 10.
    const std::string digits = std::to_string(column + 1);
    if (digits.size() < 2)
        out += '0';
    out += digits.substr(digits.size() - std::min<std::size_t>(digits.size(), 2));
    return out;
}

// Both setters must end with this call, still under the lock, or the tables would describe the
// previous layout.
void rebuildMap(NamingState& s)
{
    s.wellToCap.assign(static_cast<std::size_t>(s.wells), -1);
    s.capToWell.assign(static_cast<std::size_t>(s.capillaries), -1);
    for (int w = 0; w < s.wells; ++w) {
        int row = 0, column = 0;
        offsetsOf(s, w, &row, &column, false, false);
        // The well's unscaled place is looked up as a capillary place. For kInstrument96On384 at
        // position 0, well 17 lies at row 14, column 22 and maps to capillary 0; well 0 lies at
        // row 15, column 23 and keeps -1.
        int cap = indexOf(s, row, column, true, false);
        s.wellToCap[static_cast<std::size_t>(w)] = cap;
        if (cap >= 0 && cap < s.capillaries)
            s.capToWell[static_cast<std::size_t>(cap)] = w;
    }
}

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool equalNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

// The C library's atoi in the "C" locale, without its overflow behaviour: leading blanks, a
// sign, then digits; values beyond int are clamped.
int parseNumber(const char* p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        // Held at one above INT_MAX, so a negative number can still reach INT_MIN exactly, while
        // further digits cannot overflow the 64-bit value.
        if (v > INT_MAX)
            v = static_cast<long long>(INT_MAX) + 1;
        ++p;
    }
    v = negative ? -v : v;
    return static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
}

} // namespace

void CSampleioNaming::SetInstrumentType(CInstrumentType type)
{
    std::lock_guard<std::mutex> guard(stateLock());
    NamingState& s = state();
    s.type = type;
    switch (type) {
    case kInstrument96On384:
        s.capillaries = 96, s.wells = 384, s.capillaryRows = 8, s.wellRows = 16;
        break;
    case kInstrument384:
        s.capillaries = 384, s.wells = 384, s.capillaryRows = 16, s.wellRows = 16;
        break;
    default:
        s.capillaries = 96, s.wells = 96, s.capillaryRows = 8, s.wellRows = 8;
        break;
    }
    // The index position survives a change of type, so its offsets go into the new map.
    rebuildMap(s);
}

CInstrumentType CSampleioNaming::GetInstrumentType(int* capillaries, int* wells, int* capillaryRows,
                                                   int* wellRows)
{
    std::lock_guard<std::mutex> guard(stateLock());
    const NamingState& s = state();
    if (capillaries)
        *capillaries = s.capillaries;
    if (wells)
        *wells = s.wells;
    if (capillaryRows)
        *capillaryRows = s.capillaryRows;
    if (wellRows)
        *wellRows = s.wellRows;
    return s.type;
}

void CSampleioNaming::SetIndexPosition(int position)
{
    // A position outside 0 to 3 leaves the state and the map untouched, and keeps the two string
    // lookups below in bounds.
    if (position < 0 || position > 3)
        return;
    std::lock_guard<std::mutex> guard(stateLock());
    NamingState& s = state();
    s.position = position;
    // Read in parallel, the two strings give row and column offsets 0,0 then 0,1 then 1,1 then
    // 1,0: a walk round the 2 by 2 block.
    s.rowOffset = "AABB"[position] - 'A';
    s.columnOffset = "1221"[position] - '1';
    rebuildMap(s);
}

int CSampleioNaming::GetIndexPosition()
{
    std::lock_guard<std::mutex> guard(stateLock());
    return state().position;
}

void CSampleioNaming::GetCapOffsets(int index, int* row, int* column, bool capillaryLayout,
                                    bool ignoreIndexPosition)
{
    std::lock_guard<std::mutex> guard(stateLock());
    offsetsOf(state(), index, row, column, capillaryLayout, ignoreIndexPosition);
}

int CSampleioNaming::GetCapIndex(int row, int column, bool capillaryLayout, bool ignoreIndexPosition)
{
    std::lock_guard<std::mutex> guard(stateLock());
    return indexOf(state(), row, column, capillaryLayout, ignoreIndexPosition);
}

std::string CSampleioNaming::GetCapFileSuffix(int index, bool capillaryLayout)
{
    std::lock_guard<std::mutex> guard(stateLock());
    return suffixOf(state(), index, capillaryLayout);
}

void CSampleioNaming::GetCapSuffixParts(const char* text, char* letter, int* number)
{
    if (!text)
        text = "";
    if (letter)
        *letter = text[0];
    // The first character is tested so that text + 1 never passes the terminator; an empty text
    // gives letter 0 and number 0.
    if (number)
        *number = text[0] ? parseNumber(text + 1) : 0;
}

int CSampleioNaming::GetCapIndex(const char* text, bool capillaryLayout)
{
    if (!text || !*text)
        return -1;
    char letter = 0;
    int number = 0;
    GetCapSuffixParts(text, &letter, &number);
    letter = upper(letter);
    // Numbers in names start at 1, so a lone letter, parsed as 0, is refused here. Letters beyond
    // the last row are left for indexOf to turn into -1.
    if (static_cast<unsigned char>(letter) < 'A' || number < 1)
        return -1;
    std::lock_guard<std::mutex> guard(stateLock());
    return indexOf(state(), static_cast<unsigned char>(letter) - 'A', number - 1, capillaryLayout, false);
}

// A nonzero direction goes from well to capillary and may store -1 for a well without one. Zero
// goes the other way and changes well only when a match exists. An index outside the tables, or
// tables not yet built, changes nothing.
void CSampleioNaming::MapCapIndex(int& well, int& capillary, int direction)
{
    std::lock_guard<std::mutex> guard(stateLock());
    const NamingState& s = state();
    if (direction != 0) {
        if (well >= 0 && static_cast<std::size_t>(well) < s.wellToCap.size())
            capillary = s.wellToCap[static_cast<std::size_t>(well)];
    } else if (capillary >= 0 && static_cast<std::size_t>(capillary) < s.capToWell.size()) {
        int w = s.capToWell[static_cast<std::size_t>(capillary)];
        if (w >= 0)
            well = w;
    }
}

std::string CSampleioNaming::GetWrongNonSpaceCharacters()
{
    return CErrorCode::GetString(sampleio::kTextWrongNameCharacters);
}

std::string CSampleioNaming::GetCapFileExtension()
{
    return CErrorCode::GetString(sampleio::kTextSampleExtension);
}

bool CSampleioNaming::IsNotUsedCapillary(const char* name)
{
    return name && equalNoCase(name, "NOT USED");
}

void CSampleioNaming::CalcWellIDUsage(int count, const std::string* names, int* usage)
{
    if (count <= 0 || !names || !usage)
        return;
    const auto n = static_cast<std::size_t>(count);
    std::vector<std::string> copies(names, names + n);
    for (std::size_t i = 0; i < n; ++i) {
        usage[i] = 0;
        // Spaces become underscores so that "a b" and "a_b" count as equal. The unused marker is
        // left alone, since "NOT_USED" would no longer be recognised and would join the
        // comparison.
        if (!IsNotUsedCapillary(copies[i].c_str()))
            for (char& c : copies[i])
                if (c == ' ')
                    c = '_';
    }
    auto counts = [&](std::size_t i) { return !copies[i].empty() && !IsNotUsedCapillary(copies[i].c_str()); };
    // One round may create new clashes, hence the repeat. On 96 wells, S, S, SH12 become SH12,
    // SG12, SH12; the next round extends the first and third again, giving usage 2, 1, 1.
    for (int round = 0;; ++round) {
        std::vector<bool> involved(n, false);
        bool any = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!counts(i))
                continue;
            for (std::size_t j = i + 1; j < n; ++j)
                if (counts(j) && equalNoCase(copies[i], copies[j])) {
                    involved[i] = involved[j] = true;
                    any = true;
                }
        }
        if (!any)
            return;
        // Gives up after 100 rounds of suffixes, leaving in usage the counts reached so far.
        if (round == 100) {
            AfxMessageBox("Fell into an infinite loop with these sample names");
            return;
        }
        // Suffixes are added only after all pairs are compared, so every member of a clash is
        // extended in the same round.
        for (std::size_t i = 0; i < n; ++i)
            if (involved[i]) {
                ++usage[i];
                copies[i] += GetCapFileSuffix(static_cast<int>(i), false);
            }
    }
}

std::string CSampleioNaming::ComposeCapFilePath(const std::string& folder, const std::string& prefix,
                                                int index, int usage, bool capillaryLayout,
                                                const std::string& extension)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += prefix;
    // The suffix is repeated usage times, matching the way CalcWellIDUsage extended its copies:
    // prefix S, index 0 and usage 2 on 96 wells give SH12H12.
    if (usage > 0) {
        std::string suffix = GetCapFileSuffix(index, capillaryLayout);
        for (int i = 0; i < usage; ++i)
            path += suffix;
    }
    return path + extension;
}

std::vector<std::string> CSampleioNaming::DefaultFilePrefixes()
{
    int capillaries = 0;
    GetInstrumentType(&capillaries);
    std::vector<std::string> prefixes;
    prefixes.reserve(static_cast<std::size_t>(capillaries));
    for (int i = 0; i < capillaries; ++i)
        prefixes.push_back(GetCapFileSuffix(i, true));
    return prefixes;
}
