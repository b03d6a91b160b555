// The process-wide window layer and the null-safe calls on it.
#include "platform/ui/window_layer.h"

#include <atomic>

namespace ui {
namespace {

std::atomic<WindowLayer*> g_layer{nullptr};

// The layer, when both it and the handle exist.
WindowLayer* lf_layerFor(WindowHandle handle) {
    if (handle == nullptr) return nullptr;
    return g_layer.load();
}

}  // namespace

void gf_setWindowLayer(WindowLayer* layer) { g_layer.store(layer); }
WindowLayer* gf_windowLayer() { return g_layer.load(); }
void gf_resetWindowLayer() { g_layer.store(nullptr); }

WindowHandle gf_mainWindow() {
    WindowLayer* layer = g_layer.load();
    return layer != nullptr ? layer->mainWindow() : nullptr;
}

WindowHandle gf_controlById(WindowHandle window, ControlId id) {
    WindowLayer* layer = lf_layerFor(window);
    return layer != nullptr ? layer->control(window, id) : nullptr;
}

void gf_setCheck(WindowHandle control, bool checked) {
    if (WindowLayer* layer = lf_layerFor(control)) layer->setCheck(control, checked);
}

bool gf_isChecked(WindowHandle control) {
    WindowLayer* layer = lf_layerFor(control);
    return layer != nullptr && layer->isChecked(control);
}

bool gf_setText(WindowHandle control, std::wstring_view text) {
    WindowLayer* layer = lf_layerFor(control);
    return layer != nullptr && layer->setText(control, text);
}

std::optional<std::wstring> gf_controlText(WindowHandle control) {
    WindowLayer* layer = lf_layerFor(control);
    if (layer == nullptr) return std::nullopt;
    return layer->text(control);
}

void gf_enableControl(WindowHandle control, bool enabled) {
    if (WindowLayer* layer = lf_layerFor(control)) layer->enable(control, enabled);
}

void gf_comboReset(WindowHandle combo) {
    if (WindowLayer* layer = lf_layerFor(combo)) layer->comboReset(combo);
}

int gf_comboAdd(WindowHandle combo, std::wstring_view entry) {
    WindowLayer* layer = lf_layerFor(combo);
    return layer != nullptr ? layer->comboAdd(combo, entry) : -1;
}

void gf_comboSelect(WindowHandle combo, int index) {
    if (WindowLayer* layer = lf_layerFor(combo)) layer->comboSelect(combo, index);
}

int gf_comboSelectPrefix(WindowHandle combo, std::wstring_view prefix) {
    WindowLayer* layer = lf_layerFor(combo);
    return layer != nullptr ? layer->comboSelectPrefix(combo, prefix) : -1;
}

int gf_comboSelection(WindowHandle combo) {
    WindowLayer* layer = lf_layerFor(combo);
    return layer != nullptr ? layer->comboSelection(combo) : -1;
}

std::optional<std::wstring> gf_comboEntry(WindowHandle combo, int index) {
    WindowLayer* layer = lf_layerFor(combo);
    if (layer == nullptr) return std::nullopt;
    return layer->comboEntry(combo, index);
}

void gf_invalidate(WindowHandle window, std::optional<Rect> band, bool erase) {
    if (WindowLayer* layer = lf_layerFor(window)) layer->invalidate(window, band, erase);
}

void gf_setTopmost(WindowHandle window, bool topmost) {
    if (WindowLayer* layer = lf_layerFor(window)) layer->setTopmost(window, topmost);
}

bool gf_postMessage(WindowHandle window, MessageId id, std::uintptr_t wParam, std::intptr_t lParam) {
    WindowLayer* layer = lf_layerFor(window);
    return layer != nullptr && layer->post(window, PostedMessage{id, wParam, lParam});
}

}  // namespace ui
