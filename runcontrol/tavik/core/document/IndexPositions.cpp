// IndexPositions.cpp -- labels and free places of the index positions.
#include <tavikcore/IndexPositions.h>
#include <tavikcore/ProtocolOptions.h>

#include <sampleio/CapNaming.h>

// The naming state is static, so the label is made by switching the index position to the wanted
// place, reading the suffix of the last capillary (95 when there are 96) and putting the old
// position back.
std::string tavik::GetIndexPositionLabel(int place, int number)
{
    int capillaries = 96;
    CSampleioNaming::GetInstrumentType(&capillaries);
    const int saved = CSampleioNaming::GetIndexPosition();
    CSampleioNaming::SetIndexPosition(place);
    const std::string well = CSampleioNaming::GetCapFileSuffix(capillaries - 1, true);
    CSampleioNaming::SetIndexPosition(saved);
    if (number == -1)
        return well;
    const std::string digits = std::to_string(number);
    return place == 0 || place == 3 ? "(" + well + ")  " + digits : digits + "  (" + well + ")";
}

bool tavik::IsPlaceUsed(const std::string& indexPositions, int place)
{
    // Used places are kept as digits one higher than the place: place 0 is looked up as '1', place
    // 3 as '4'.
    return place >= 0 && place < 4 && indexPositions.find(char('1' + place)) != std::string::npos;
}

int tavik::FirstFreePlace(const std::string& indexPositions, const CProtocolOptions& options)
{
    // The configured order decides, so the result need not be the lowest free place.
    for (int number = 1; number <= 4; ++number) {
        const int place = options.GetIndexOrder(number, -1);
        if (place >= 0 && !IsPlaceUsed(indexPositions, place))
            return place;
    }
    return -1;
}
