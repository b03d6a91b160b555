// The main window's drawing, the check box and the edit field.
#include "platform/ui/fltk/fltk_widgets.h"

#include "platform/ui/fltk/fltk_canvas.h"
#include "platform/ui/messages.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace ui::fltk {
namespace {

// `data` is the ControlRecord that gf_reportAs registered with the widget, so the record has to
// stay at the same address for as long as the widget can fire.
void lf_reportCallback(Fl_Widget*, void* data) {
    const auto* record = static_cast<ControlRecord*>(data);
    record->layer->notify(*record, record->notification);
}

}  // namespace

MainWindowWidget::MainWindowWidget(FltkLayer& layer, int x, int y, int width, int height)
    : Fl_Double_Window(x, y, width, height), layer_(layer) {
    // The FLTK group constructor makes this window the current group; ending it here keeps widgets
    // built later from being added to it unasked.
    end();
    box(FL_NO_BOX);
    // Equal minimum and maximum sizes stop the user from resizing the window.
    size_range(width, height, width, height);
}

void MainWindowWidget::draw() {
    // Only a child changed: the buffer still holds the window's paint around it.
    if ((damage() & ~FL_DAMAGE_CHILD) != 0) {
        FltkCanvas canvas;
        layer_.paint(canvas);
    }
    draw_children();
}

CheckBoxWidget::CheckBoxWidget(FltkLayer& layer, ControlRecord& record, int x, int y, int width, int height)
    : Fl_Widget(x, y, width, height), layer_(layer), record_(record) {
    box(FL_FLAT_BOX);
    color(FL_WHITE);
}

void CheckBoxWidget::checked(bool value) {
    if (checked_ == value) return;
    checked_ = value;
    redraw();
}

void CheckBoxWidget::draw() {
    const bool on = active_r();
    fl_draw_box(FL_DOWN_BOX, x(), y(), w(), h(), on ? FL_WHITE : fl_rgb_color(0xE0, 0xE0, 0xE0));
    if (checked_) {
        fl_color(on ? FL_BLACK : fl_rgb_color(0xA0, 0xA0, 0xA0));
        fl_line_style(FL_SOLID, 2);
        // The mark is two strokes. For a 13 by 13 box at 0,0 they run from (3,6) to (5,9) to
        // (10,3).
        fl_line(x() + 3, y() + h() / 2, x() + w() / 2 - 1, y() + h() - 4, x() + w() - 3, y() + 3);
        // The line style is shared drawing state in FLTK, so the default goes back before other
        // widgets draw.
        fl_line_style(0);
    }
    if (Fl::focus() == this) draw_focus(FL_NO_BOX, x(), y(), w(), h());
}

int CheckBoxWidget::handle(int event) {
    switch (event) {
        case FL_PUSH:
            if (Fl::visible_focus()) take_focus();
            // Accepting the push is what makes FLTK deliver the following drag and release here.
            return 1;
        case FL_DRAG:
            return 1;
        case FL_RELEASE:
            // Letting go outside the box cancels the click.
            if (Fl::event_inside(this)) layer_.notify(record_, BN_CLICKED);
            return 1;
        case FL_KEYBOARD:
            if (Fl::focus() == this && Fl::event_key() == ' ') {
                layer_.notify(record_, BN_CLICKED);
                return 1;
            }
            return 0;
        case FL_FOCUS:
        case FL_UNFOCUS:
            if (!Fl::visible_focus()) return 0;
            redraw();
            return 1;
        case FL_ENTER:
        case FL_LEAVE:
            return 1;
        default:
            return Fl_Widget::handle(event);
    }
}

EditWidget::EditWidget(FltkLayer& layer, ControlRecord& record, int x, int y, int width, int height)
    : Fl_Input(x, y, width, height), layer_(layer), record_(record) {}

int EditWidget::handle(int event) {
    if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
        // When the procedure does not consume Enter, the key goes on to Fl_Input like other input.
        if (layer_.enterKey(record_)) return 1;
    }
    return Fl_Input::handle(event);
}

void gf_reportAs(Fl_Widget& widget, FltkLayer& layer, ControlRecord& record, std::uint16_t notification) {
    record.layer = &layer;
    record.notification = notification;
    widget.callback(&lf_reportCallback, &record);
}

}  // namespace ui::fltk
