// quant/BackgroundCorrectionList.h -- the background correction pane without its window: which
// objects it lists and how, the names its lines stand for, and applying a method to an object.
#pragma once

#include <drawobj/CBgCorrectionSettings.h>

#include <string>

class MDrawObject;

namespace bgcorrection {

/// The two-letter code of a method ("NO", "HP", "OA", "LR", "LM", "LA"); null for any other code.
const char* listCode(int method);
/// Rectangles, point sets, polygons, ellipses, freehand shapes, grids and regions, and groups
/// holding one of them at any depth.
bool isListed(const MDrawObject& object);
/// Rectangles and ellipses, the objects whose average can be the background.
bool isBackgroundSource(const MDrawObject& object);
/// The method of the object's quantitation state; -1 when it has none.
int methodOf(const MDrawObject& object);
/// The object's line: its key, twelve blanks, a blank and the method's code (the code of method 0
/// without a state; two blanks for a code without one); a group's key and fourteen blanks.
std::string listLine(const MDrawObject& object);
/// The object name a line stands for: the line without its last three characters, read as a key.
std::string nameOfLine(const std::string& line);
/// Gives the object `settings` unless its state has that method already (Object Average is always
/// given again); true when it was given. Objects without a state are left alone.
bool applySettings(MDrawObject& object, const CBgCorrectionSettings& settings);
/// The average intensity of the object's quantitation result (quantified when needed); 0 when it
/// yields none.
double averageOf(MDrawObject& object);

} // namespace bgcorrection
