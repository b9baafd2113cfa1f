// FuzzObjectFile.cpp -- arbitrary bytes read as an object file; what is read is measured, drawn
// and written again, as a store hands it to a manager that paints and saves it.
#include "drawobj/DBAccess.h"
#include "drawobj/ObjectArchive.h"

#include <ui/DC.h>

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ObjectList objects;
    try {
        objects = drawobj::readObjectList(std::as_bytes(std::span(data, size)));
    } catch (const drawobj::ObjectFileError&) {
        return 0;
    }
    std::vector<const MDrawObject*> list;
    CRecordingDC dc;
    for (const auto& o : objects) {
        CRect r;
        o->getBoundingRect(r);
        o->getInvalidRect(r);
        o->hitTest(CPoint(10, 10));
        o->draw(&dc, 1, 0);
        list.push_back(o.get());
    }
    const std::string again = drawobj::writeObjectList(list);
    (void)again;
    return 0;
}
