// FLTK's label texts: the characters FLTK reads as marks come out as themselves.
#include "platform/ui/fltk_label.h"

#include <gtest/gtest.h>

namespace {

TEST(FltkLabel, ShortcutMarksAndALeadingSymbolMarkAreDoubled) {
    EXPECT_EQ(ui::gf_fltkLabelText("KLM_1"), "KLM_1");  // ghost callsigns end in "_"
    EXPECT_EQ(ui::gf_fltkLabelText("A/B\\C"), "A/B\\C");
    EXPECT_EQ(ui::gf_fltkLabelText("R&D"), "R&&D");
    EXPECT_EQ(ui::gf_fltkLabelText("@home"), "@@home");
    EXPECT_EQ(ui::gf_fltkLabelText(""), "");
}

}  // namespace
