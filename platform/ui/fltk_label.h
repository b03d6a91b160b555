// Texts as FLTK's labels and menu items show them: FLTK reads '&' as a shortcut mark and a
// leading '@' as a symbol, so each is doubled to come out as itself. Menus built from item
// arrays (as the combo boxes are) read '/', '_' and '\' plainly.
#pragma once

#include <string>
#include <string_view>

namespace ui {

std::string gf_fltkLabelText(std::string_view text);

}  // namespace ui
