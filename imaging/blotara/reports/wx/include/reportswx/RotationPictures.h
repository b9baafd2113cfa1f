// reportswx/RotationPictures.h -- the pictures of the image rotation dialog's eight direction
// buttons, drawn by the program itself and kept as named pictures: each button's window text
// followed by "U" (up) and by "D" (down).
#pragma once

#include <array>
#include <string_view>

namespace reports {

/// The window texts of the eight direction buttons: the four turns of the image, then the four
/// turns of its mirror image.
inline constexpr std::array<std::string_view, 8> kRotationButtonTexts = {
    "Rotate0", "Rotate90", "Rotate180", "Rotate270", "Mirror0", "Mirror90", "Mirror180", "Mirror270"};
/// The side of every picture, in pixels (the button's down area).
inline constexpr int kRotationPictureSize = 36;

/// Draws the sixteen pictures and registers them as named pictures (a second call draws them
/// again). Each shows the letter "F" as the image would stand after its turn.
void registerRotationPictures();

} // namespace reports
