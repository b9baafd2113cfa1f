// BackgroundCorrectionList.cpp -- listing objects by their background method and applying one.
#include "quant/BackgroundCorrectionList.h"

#include "quant/VBlob.h"

#include <drawobj/MDrawObject.h>
#include <drawobj/MGroup.h>
#include <drawobj/QntSemantics.h>

#include <array>

namespace bgcorrection {

namespace {

// Lists objects with a two-letter code for their background method, reads the name back from such
// a line and applies settings to an object. The method lives in the QntSemantics that owns the
// object, and an object without one has no method. The position of a code in this table is its
// method number, so the order must not change.
constexpr std::array<const char*, 6> kCodes = {"NO", "HP", "OA", "LR", "LM", "LA"};
constexpr const char* kGap = "            "; // twelve blanks between the key and the code

QntSemantics* stateOf(const MDrawObject& object)
{
    return dynamic_cast<QntSemantics*>(object.getOwner());
}

} // namespace

const char* listCode(int method)
{
    return method >= 0 && method < static_cast<int>(kCodes.size()) ? kCodes[static_cast<std::size_t>(method)]
                                                                   : nullptr;
}

bool isListed(const MDrawObject& object)
{
    switch (object.getType()) {
    case 1002:
    case 1003:
    case 1005:
    case 1006:
    case 1007:
    case 1008:
    case 1012:
        return true;
    case 1010:
        // A group counts through its members at any depth: one listed member is enough, and an
        // empty group is not listed.
        if (const auto* group = dynamic_cast<const MGroup*>(&object))
            for (const auto& member : group->members())
                if (member && isListed(*member))
                    return true;
        return false;
    default:
        return false;
    }
}

bool isBackgroundSource(const MDrawObject& object)
{
    return object.getType() == 1002 || object.getType() == 1006;
}

int methodOf(const MDrawObject& object)
{
    // -1 stands for an object without a state, which listLine then shows as "NO".
    const QntSemantics* state = stateOf(object);
    return state ? state->settings().method : -1;
}

std::string listLine(const MDrawObject& object)
{
    std::string line = MDrawObject::makeObjectKey(&object) + kGap;
    if (object.getType() == 1010)
        return line + "  ";
    const int method = methodOf(object);
    const char* code = listCode(method < 0 ? 0 : method);
    return line + " " + (code ? code : "  ");
}

std::string nameOfLine(const std::string& line)
{
    // Cuts the blank and the two-letter code that listLine appended. A group's line ends in two
    // blanks instead, so there one blank of the gap goes too.
    return MDrawObject::nameFromKey(line.size() > 3 ? line.substr(0, line.size() - 3) : std::string());
}

bool applySettings(MDrawObject& object, const CBgCorrectionSettings& settings)
{
    QntSemantics* state = stateOf(object);
    if (!state)
        return false;
    // The same method again changes nothing and answers false, except for kObjectAverage, which is
    // set anew each time.
    if (state->settings().method == settings.method &&
        settings.method != CBgCorrectionSettings::kObjectAverage)
        return false;
    state->setBackground(settings, 0);
    return true;
}

double averageOf(MDrawObject& object)
{
    Notifier* owner = object.getOwner();
    const auto* blob = owner ? dynamic_cast<const VBlob*>(owner->getData()) : nullptr;
    // 0.0 also stands for no owner or for data that is not a single blob.
    return blob ? blob->average : 0.0;
}

} // namespace bgcorrection
