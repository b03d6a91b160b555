// Test helpers for the main window on the recording layer: the window made as the program makes
// it, the user's clicks, picks and Enter as the window procedure receives them, and the values
// "parameters.xml" holds.
#pragma once

#include "airportparking/park_file_state.h"
#include "app/controls.h"
#include "app/main_window.h"
#include "app/resources.h"
#include "app_fixture.h"
#include "foundation/settings_buttons.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "platform/ui/messages.h"

#include <pugixml.hpp>

#include <optional>
#include <string>

namespace app_testing {

class WindowTest : public AppTest {
protected:
    WindowTest() {
        gf_resetParkFileState();
        createWindow();
        gf_initControlStates();
    }
    ~WindowTest() override {
        gf_forgetControlHandles();
        gf_resetParkFileState();
    }

    void createWindow() { ASSERT_TRUE(gf_initInstance(productTitle)); }

    ui::WindowHandle main() { return ui::gf_mainWindow(); }

    std::intptr_t send(ui::MessageId message, std::uintptr_t wParam = 0) {
        return gf_wndProc(main(), message, wParam, 0);
    }

    void click(const ParameterControl& control) {
        send(ui::WM_COMMAND, ui::gf_commandWParam(control.controlId, ui::BN_CLICKED));
    }

    // Picks the entry as the user does: the selection changes, then the combo box notifies.
    void pick(const ParameterControl& combo, int index) {
        ui::gf_comboSelect(combo.window, index);
        send(ui::WM_COMMAND, ui::gf_commandWParam(combo.controlId, ui::CBN_SELCHANGE));
    }

    // Types the text into the field and presses Enter.
    void enter(const StringEditParameter& field, const std::wstring& text) {
        ui::gf_setText(field.window, text);
        const auto state = window_.state(field.controlId);
        ASSERT_TRUE(state && state->proc != nullptr) << "the field is not subclassed";
        state->proc(field.window, ui::WM_CHAR, L'\r', 0);
    }

    std::wstring fieldText(const ParameterControl& control) { return window_.state(control.controlId)->text; }
    bool enabled(const ParameterControl& control) { return window_.state(control.controlId)->enabled; }
    bool checked(const ParameterControl& control) { return window_.state(control.controlId)->checked; }
    std::string notice() { return gf_messageLineCopy().notice; }
};

}  // namespace app_testing
