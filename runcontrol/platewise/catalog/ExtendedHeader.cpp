// ExtendedHeader.cpp -- building the plate part and the well parts of a record's header.
#include <platewise/ExtendedHeader.h>
#include <platewise/PlateFile.h>

#include <sampleio/Sampleio.h>
#include <platewise/Messages.h>
#include <ui/MessageBox.h>
#include <xhdr/xhdr.h>
#include <os/TextCase.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace platewise {

namespace {

// The buffer grows by at least this many bytes at a time, so that most items need no reallocation.
constexpr std::size_t kGrowStep = 10000;
// Room counted for an item beyond the text of its key and value.
constexpr std::size_t kSlack = 100;

// Appends header items to a buffer owned by the caller. start() has to succeed before any item is
// written, and finish() comes last. The end marker is kept as an offset and not as a pointer,
// because growing the vector may move its storage.
class Writer {
public:
    Writer(std::vector<std::uint8_t>& buffer, CHeaderSheet* sheet) : m_buf(buffer), m_sheet(sheet) { }

    bool start()
    {
        // An empty buffer is set up as a new header, while a filled one is continued at its end
        // marker. That is how the plate part and the well parts gather in one buffer over several
        // calls.
        if (m_buf.empty()) {
            if (!grow(kGrowStep))
                return false;
            xhdr_init(m_buf.data(), m_buf.data() + m_buf.size());
        }
        std::uint8_t* end = xhdr_find_end(m_buf.data(), m_buf.data() + m_buf.size());
        if (!end)
            return corrupt();
        m_end = std::size_t(end - m_buf.data());
        return true;
    }

    bool str(std::string key, const std::string& value)
    {
        // The sheet may rename a key or drop the item by returning an empty one. A dropped item
        // counts as success, so the chain of calls goes on.
        if (m_sheet)
            key = m_sheet->Modify(key);
        if (key.empty())
            return true;
        return put(key, value.size(), [&](std::uint8_t* s, const std::uint8_t* cap, std::uint8_t*& e) {
            return xhdr_put_string(key.c_str(), value.c_str(), s, cap, e);
        });
    }
    bool flt(const char* key, float value)
    {
        // Number items do not pass through the sheet, so unlike strings they keep their keys.
        return put(key, 4, [&](std::uint8_t* s, const std::uint8_t* cap, std::uint8_t*& e) {
            return xhdr_put_floats(key, &value, 1, s, cap, e);
        });
    }
    // A short item holds the low 16 bits of the int.
    bool shrt(const char* key, int value)
    {
        // Values outside the 16-bit range wrap around: 70000 is stored as 4464.
        const auto v = std::int16_t(std::uint16_t(unsigned(value)));
        return put(key, 2, [&](std::uint8_t* s, const std::uint8_t* cap, std::uint8_t*& e) {
            return xhdr_put_shorts(key, &v, 1, s, cap, e);
        });
    }

    // Cuts the buffer after the end marker, zero-padded to a multiple of 4 bytes.
    void finish()
    {
        // The marker itself takes one byte. With m_end at 9, 10 bytes are used, the size becomes
        // 12 and two zero bytes follow the marker.
        const std::size_t used = m_end + 1;
        const std::size_t size = (used + 3) / 4 * 4;
        // Rounding up can reach past the present end, so the buffer is first made long enough for
        // the fill and only then cut to size.
        m_buf.resize(std::max(size, m_buf.size()));
        std::fill(m_buf.begin() + std::ptrdiff_t(used), m_buf.begin() + std::ptrdiff_t(size), 0);
        m_buf.resize(size);
    }

private:
    bool grow(std::size_t by)
    {
        try {
            // A first block is assigned, not appended: GCC's link-time view of appending to an
            // empty vector sees a copy of its old elements past the new end.
            if (m_buf.empty())
                m_buf.assign(by, 0);
            else
                m_buf.resize(m_buf.size() + by, 0);
        } catch (const std::bad_alloc&) {
            platewise::showMessage("Out of Memory on creating XHDR", 0);
            return false;
        }
        return true;
    }
    bool corrupt()
    {
        platewise::showMessage("Data Corruption on creating XHDR", 0);
        return false;
    }
    template <class Put>
    bool put(const std::string& key, std::size_t valueLength, Put&& write)
    {
        const std::size_t need = key.size() + valueLength + kSlack;
        // The end marker's byte is not free. A key of 8 and a value of 20 characters need 128
        // bytes; with room for 50 the buffer grows by 10000, not by the missing 78.
        const std::size_t room = m_buf.size() - m_end - 1;
        if (room < need && !grow(std::max(need - room, kGrowStep)))
            return false;
        // The pointers are taken only after growing, since a resize would have made earlier ones
        // invalid.
        std::uint8_t* start = m_buf.data();
        std::uint8_t* end = start + m_end;
        if (write(start, start + m_buf.size(), end) != xhdr_put_result::ok)
            return corrupt();
        // Moved on only after a successful write, from the end pointer that the writer call
        // updated.
        m_end = std::size_t(end - start);
        return true;
    }

    std::vector<std::uint8_t>& m_buf;
    CHeaderSheet* m_sheet;
    std::size_t m_end = 0;
};

const std::string& at(const std::vector<std::string>& v, int i)
{
    // Static, so that the reference returned for a missing index stays valid after the call.
    static const std::string empty;
    return i >= 0 && std::size_t(i) < v.size() ? v[std::size_t(i)] : empty;
}

// Writes the items that concern the whole plate. Each step runs only while the earlier ones
// succeeded, so the first failure ends the part and no second message follows.
bool platePart(Writer& w, const HeaderInput& in, int type)
{
    const CAttributes& a = *in.attributes;
    const bool set = in.appType == 2;
    bool ok = w.str("PLATE ID", a.csPlateID) && w.str("BAR CODE", a.csBarCode) &&
              w.str("BASE CALLER", a.csBaseCaller) && w.str(set ? "SET.COMMENT" : "COMMENT", a.csComment) &&
              w.str("CHEMISTRY.NAME", a.csChemistry) && w.str("CHEMISTRY.APPLICATION", a.csApplication) &&
              w.str("CHEMISTRY.BEAMSPLITTER A", a.csBeamsplitter[0]) &&
              w.str("CHEMISTRY.BEAMSPLITTER B", a.csBeamsplitter[1]);
    if (ok && type == kInstrument384)
        ok = w.str("CHEMISTRY.BEAMSPLITTER C", a.csBeamsplitter[2]);
    ok = ok && w.str("CHEMISTRY.LASER MODE", a.csLaserMode);
    for (int c = 0; ok && c < 4; ++c) {
        const std::string ch = "CHEMISTRY.CHANNEL" + std::to_string(c + 1);
        ok = w.str(ch + ".BASE", a.csBase[c]) && w.str(ch + ".DYE", a.csDye[c]) &&
             w.str(ch + ".FILTER", a.csFilter[c]);
    }
    if (!ok)
        return false;
    // The file form carries the run settings as they were entered; the other form describes one
    // injection and names the machine instead.
    if (in.fileForm) {
        ok = w.str("RSD PATH", in.rsdPath) && w.flt("INJECTION VOLTAGE", a.fInjectionVoltage) &&
             w.flt("RUN VOLTAGE", a.fRunVoltage) && w.flt("RUN TEMPERATURE", a.fRunTemperature) &&
             w.shrt("INJECTION TIME", a.nInjectionTime) && w.shrt("RUN TIME", a.nRunTime) &&
             w.shrt("PMT1 VOLTAGE", a.nPMTVoltage[0]) && w.shrt("PMT2 VOLTAGE", a.nPMTVoltage[1]);
        if (ok && type == kInstrument384)
            ok = w.shrt("PMT3 VOLTAGE", a.nPMTVoltage[2]) && w.shrt("PMT4 VOLTAGE", a.nPMTVoltage[3]);
        if (ok && type == kInstrument96On384)
            ok = w.shrt("DEFAULT INDEX", a.nDefaultIndex) && w.str("INDEX POSITIONS", a.csIndexPositions);
        if (ok && set)
            ok = w.flt("INTERVAL VOLTAGE", a.fIntervalVoltage) && w.shrt("INTERVAL TIME", a.nIntervalTime);
    } else {
        // The computer name is read before the injection's items: without it none is written.
        std::string host;
        if (!machineName(host)) {
            platewise::showMessage("Too long Computer Name", 0);
            return false;
        }
        if (type == kInstrument96On384)
            ok = w.shrt("INDEX POSITION", a.nDefaultIndex);
        ok = ok && w.str("MACHINE ID", host);
    }
    // Written in both forms. A record that is not the source counts as a single injection,
    // whatever its own number says.
    if (ok && set)
        ok = w.shrt("NUMBER OF INJECTIONS", in.source ? a.nNumInjections : 1) &&
             w.str("MARKER NAME", a.csMarkerName) && w.str("PLATE SET ID", a.csPlateSetID) &&
             w.str("PLATE SET", a.csPlateSet);
    const CRecordExtras& x = *in.extras;
    for (std::size_t i = 0; ok && i < x.plateKeys.size(); ++i) {
        std::string key = x.plateKeys[i];
        // The prefix "PLATE SET." is 10 characters long and is matched without regard to case, so
        // "Plate Set.Owner" becomes "SET.Owner".
        if (set && os::upperAscii(key) != "COMMENT" && os::upperAscii(key).rfind("PLATE SET.", 0) == 0)
            key = "SET." + key.substr(10);
        ok = w.str(key, at(x.plateValues, int(i)));
    }
    return ok;
}

// Writes the items of one well. In the source record the keys start with the well's label and a
// dot, since all wells share one header; otherwise the label is written once as WELL ID and the
// keys stand alone.
bool wellPart(Writer& w, const HeaderInput& in, int well, int wells)
{
    const CAttributes& a = *in.attributes;
    const bool set = in.appType == 2;
    int index = well;
    // Outside the file form the arrays are read at the index that MapCapIndex works out, while the
    // label still comes from the well passed in.
    if (!in.fileForm) {
        int cap = well;
        Sampleio::MapCapIndex(index, cap, 0);
    }
    // A mapping that leads off the plate falls back to the well's own number.
    if (index < 0 || index >= wells)
        index = well;
    const bool plateLayout = in.source && in.fileForm;
    const std::string label = Sampleio::GetCapFileSuffix(well, !plateLayout);
    const std::string prefix = in.source ? label + "." : std::string();
    bool ok = true;
    if (!in.source)
        ok = w.str("WELL ID", label);
    auto item = [&](const char* keyword, const std::string& value) {
        // An empty value is left out and counts as success. The extra attributes below are written
        // even when empty.
        return value.empty() || w.str(prefix + keyword, value);
    };
    ok = ok && item(in.source ? "NAME" : "SAMPLE NAME", at(a.csaSampleNames, index)) &&
         item("FILE", at(a.csaFileNames, index));
    if (ok && set && in.source)
        ok = item("FINAL FILE", at(a.csaFinalFileNames, index));
    if (ok && set)
        ok = item("MARKER NAME", at(a.csaMarkerNames, index));
    const CRecordExtras& x = *in.extras;
    // The lists may cover fewer wells than the plate has. Where wellKeys has an entry for the
    // well, wellValues must have one too; single values may be missing and are then written empty.
    if (std::size_t(index) < x.wellKeys.size()) {
        const auto& keys = x.wellKeys[std::size_t(index)];
        const auto& values = x.wellValues[std::size_t(index)];
        for (std::size_t k = 0; ok && k < keys.size(); ++k)
            ok = w.str(prefix + keys[k], at(values, int(k)));
    }
    return ok;
}

} // namespace

bool machineName(std::string& name)
{
    // One byte more than gethostname is allowed to fill, so the name ends with a zero even when it
    // is cut off.
    char host[1001] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        return false;
    name = host;
    return true;
}

// Adds one part to the buffer: the plate part for a negative well, otherwise the part of that
// well. If it returns FALSE the buffer may hold half a part and should be given up.
BOOL buildExtendedHeader(std::vector<std::uint8_t>& buffer, int well, CHeaderSheet* sheet,
                         const HeaderInput& input)
{
    // After the first injection the sheet writes the attributes itself, and the input is not
    // looked at.
    if (sheet && !sheet->IsFirstInjection())
        return sheet->WriteAttributes(buffer, well);
    if (!input.attributes || !input.extras)
        return FALSE;
    // Stays at 96 unless the instrument query sets another number.
    int wells = 96;
    const int type = Sampleio::GetInstrumentType(nullptr, &wells);
    Writer w(buffer, sheet);
    if (!w.start())
        return FALSE;
    const bool ok = well < 0 ? platePart(w, input, type) : wellPart(w, input, well, wells);
    if (!ok)
        return FALSE;
    w.finish();
    return TRUE;
}

} // namespace platewise
