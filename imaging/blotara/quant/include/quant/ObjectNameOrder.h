// quant/ObjectNameOrder.h -- the name order of the Object Manager pane's list and the numbers that
// a rename from one base name starts at.
#pragma once

#include <drawobj/MDrawObjectMgr.h>

#include <functional>
#include <string>
#include <string_view>

namespace objectorder {

/// 1 when name `a` sorts after `b`: by first word (the text before the first blank), names of one
/// first word by the number after it ("x 9" before "x 10"); first words that do not begin with a
/// letter by their integer value.
int nameGreater(std::string_view a, std::string_view b);

/// Sorts the manager's own object list by nameGreater, in the exchange order the list takes when
/// every later object that sorts before a place is swapped into it.
void sortManagerByName(MDrawObjectMgr& manager);

/// The first number of `count` consecutive names base + " " + number that `isFree` accepts: from 1,
/// starting again after each taken name.
int firstFreeNumber(const std::string& base, std::size_t count,
                    const std::function<bool(const std::string&)>& isFree);

} // namespace objectorder
