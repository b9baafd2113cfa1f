// FuzzChemistryIni.cpp -- chemistry files split into entries and each entry checked.
#include <platewise/ChemistryBox.h>

#include <ui/MessageBox.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built once and shared by all inputs. The handler is installed before the box is made, so
    // message boxes are answered with IDOK.
    static CChemistryBox* box = [] {
        ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDOK; });
        return new CChemistryBox(nullptr, nullptr);
    }();
    box->ParseBuffer(std::string(reinterpret_cast<const char*>(data), size), "Chemistry.ini");
    // Each entry is a copy, so the check can't alter the box's own records.
    for (CChemistryBox::CAttributes entry : box->GetRecords())
        box->IsValidEntry(entry);
    return 0;
}
