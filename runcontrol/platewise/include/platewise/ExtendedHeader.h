// ExtendedHeader.h -- one plate record as an extended-header stream: the plate file's form and the
// form each capillary's sample files carry.
#pragma once

#include <platewise/Attributes.h>

#include <ui/Types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platewise {

/// What a parameter sheet of an injection contributes to the header.
class CHeaderSheet {
public:
    virtual ~CHeaderSheet() = default;
    virtual BOOL IsFirstInjection() = 0;
    /// Writes the whole header of a later injection itself.
    virtual BOOL WriteAttributes(std::vector<std::uint8_t>& buffer, int well) = 0;
    /// The key the sheet's header uses for `key`; empty leaves the item out.
    virtual std::string Modify(const std::string& key) = 0;
};

struct HeaderInput {
    const CAttributes* attributes = nullptr;
    const CRecordExtras* extras = nullptr;
    std::string rsdPath; ///< variable 13 of the record, written in the file form
    int appType = 0; ///< 2: plate sets
    BOOL source = TRUE; ///< TRUE: the record's own values, FALSE: the run copy
    BOOL fileForm = TRUE;
};

/// Writes the plate part (well -1) or one well part into `buffer`, in front of the end marker of
/// a header it already holds. FALSE after a message box; the buffer then holds what was written.
BOOL buildExtendedHeader(std::vector<std::uint8_t>& buffer, int well, CHeaderSheet* sheet,
                         const HeaderInput& input);

/// The computer name the injection form writes as "MACHINE ID"; false when it cannot be read.
bool machineName(std::string& name);

} // namespace platewise
