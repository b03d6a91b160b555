// The FLTK widgets behind the window layer's main window and controls. Each hands what the user
// does to the layer, which turns it into the window procedure's messages.
#pragma once

#include "platform/ui/fltk/fltk_layer.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Widget.H>

namespace ui::fltk {

// A fixed-size double-buffered window: its own paint covers every pixel (nothing is erased),
// then the controls draw themselves on top.
class MainWindowWidget : public Fl_Double_Window {
public:
    MainWindowWidget(FltkLayer& layer, int x, int y, int width, int height);
    void draw() override;

private:
    FltkLayer& layer_;
};

// A check box whose mark changes only when the program sets it: a click or the space bar only
// reports BN_CLICKED.
class CheckBoxWidget : public Fl_Widget {
public:
    CheckBoxWidget(FltkLayer& layer, ControlRecord& record, int x, int y, int width, int height);
    bool checked() const { return checked_; }
    void checked(bool value);
    void draw() override;
    int handle(int event) override;

private:
    FltkLayer& layer_;
    ControlRecord& record_;
    bool checked_ = false;
};

// An edit field that hands Enter to its window procedure instead of to FLTK.
class EditWidget : public Fl_Input {
public:
    EditWidget(FltkLayer& layer, ControlRecord& record, int x, int y, int width, int height);
    int handle(int event) override;

private:
    FltkLayer& layer_;
    ControlRecord& record_;
};

// Sets the control's callback to report `notification` as WM_COMMAND.
void gf_reportAs(Fl_Widget& widget, FltkLayer& layer, ControlRecord& record, std::uint16_t notification);

}  // namespace ui::fltk
