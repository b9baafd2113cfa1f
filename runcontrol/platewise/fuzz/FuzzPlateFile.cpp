// FuzzPlateFile.cpp -- plate-file contents of any kind parsed and written into a catalog record,
// in an ordinary and in the plate-set application.
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateFile.h>

#include <sampleio/Sampleio.h>
#include <ui/MessageBox.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

// A box whose records are filled from the input instead of the catalog folder.
class FuzzBox : public CPlateCatalogBoxTavik {
public:
    FuzzBox() : CPlateCatalogBoxTavik(nullptr, nullptr) { }
    CPlateFile* file = nullptr;

protected:
    BOOL InitRecordNamesList(CLedgridWnd*, std::vector<std::string>* names) override
    {
        names->assign(1, "fuzz");
        return TRUE;
    }
    BOOL InitValuesForRecord(CLedgridWnd*, std::string&, const CInitType*) override
    {
        return file->WriteToBox(this);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDOK; });
        Sampleio::SetInstrumentType(kInstrument96);
        return true;
    }();
    (void)quiet;
    CPlateFile file;
    if (!file.Parse(std::span(data, size)))
        return 0;
    for (int app : {0, 2}) {
        FuzzBox box;
        box.file = &file;
        box.SetCurrentApp("Sequencing", app);
        box.Initialize();
        (void)box.GetAttributes("fuzz", nullptr);
    }
    return 0;
}
