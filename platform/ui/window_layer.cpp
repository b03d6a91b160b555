// The process-wide window layer and the null-safe calls on it.
#include "platform/ui/window_layer.h"

#include <atomic>

namespace ui {
namespace {

// Passes the program's window calls on to the one layer set for the process, whose pointer is
// loaded afresh by each call. Calls that take a handle go through lf_layerFor, so a null handle
// and a missing layer are handled alike; calls without a handle test the layer alone. When there
// is nobody to ask, a call does nothing or returns a fallback such as null, false or -1. The layer
// is not owned here: whoever sets it must keep it alive until it is reset and no call is still
// using it.
std::atomic<WindowLayer*> g_layer{nullptr};

// The layer, when both it and the handle exist.
WindowLayer* lf_layerFor(WindowHandle handle) {
    // Lets callers use a control's handle before its window exists: the call then has no effect.
    if (handle == nullptr) return nullptr;
    return g_layer.load();
}

}  // namespace

// Replaces the current layer without telling it.
void gf_setWindowLayer(WindowLayer* layer) { g_layer.store(layer); }
WindowLayer* gf_windowLayer() { return g_layer.load(); }
// Clears whichever layer is set, so a layer taking itself down must first check that it is still
// the current one, as RecordingWindow's destructor does.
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
    // False stands both for a clear box and for no control to ask.
    return layer != nullptr && layer->isChecked(control);
}

bool gf_setText(WindowHandle control, std::wstring_view text) {
    WindowLayer* layer = lf_layerFor(control);
    return layer != nullptr && layer->setText(control, text);
}

std::optional<std::wstring> gf_controlText(WindowHandle control) {
    WindowLayer* layer = lf_layerFor(control);
    // Kept apart from an empty string, which is the text of a control that has none.
    if (layer == nullptr) return std::nullopt;
    return layer->text(control);
}

void gf_enableControl(WindowHandle control, bool enabled) {
    if (WindowLayer* layer = lf_layerFor(control)) layer->enable(control, enabled);
}

bool gf_isControlEnabled(WindowHandle control) {
    WindowLayer* layer = lf_layerFor(control);
    return layer != nullptr && layer->isEnabled(control);
}

void gf_comboReset(WindowHandle combo) {
    if (WindowLayer* layer = lf_layerFor(combo)) layer->comboReset(combo);
}

int gf_comboAdd(WindowHandle combo, std::wstring_view entry) {
    WindowLayer* layer = lf_layerFor(combo);
    // A real index starts at 0, so -1 cannot be mistaken for an added entry.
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

bool gf_postMessage(WindowHandle window, MessageId id, std::uintptr_t wParam, std::intptr_t lParam) {
    WindowLayer* layer = lf_layerFor(window);
    return layer != nullptr && layer->post(window, PostedMessage{id, wParam, lParam});
}

std::optional<std::string> gf_registerWindowClass(std::wstring_view className) {
    WindowLayer* layer = g_layer.load();
    // An empty optional would read as success here, so the missing layer has to be reported as a
    // reason.
    if (layer == nullptr) return std::string("no window layer");
    return layer->registerWindowClass(className);
}

WindowHandle gf_createMainWindow(const WindowLayout& layout) {
    WindowLayer* layer = g_layer.load();
    return layer != nullptr ? layer->createMainWindow(layout) : nullptr;
}

WindowHandle gf_createControl(WindowHandle parent, const ControlLayout& layout) {
    WindowLayer* layer = lf_layerFor(parent);
    return layer != nullptr ? layer->createControl(parent, layout) : nullptr;
}

// The result is the procedure to forward to; without a layer or control it is null, so test it
// before calling.
WindowProc gf_subclassControl(WindowHandle control, WindowProc proc) {
    WindowLayer* layer = lf_layerFor(control);
    return layer != nullptr ? layer->subclassControl(control, proc) : nullptr;
}

void gf_showWindow(WindowHandle window) {
    if (WindowLayer* layer = lf_layerFor(window)) layer->showWindow(window);
}

void gf_updateWindow(WindowHandle window) {
    if (WindowLayer* layer = lf_layerFor(window)) layer->updateWindow(window);
}

void gf_setTopmost(WindowHandle window, bool topmost) {
    if (WindowLayer* layer = lf_layerFor(window)) layer->setTopmost(window, topmost);
}

std::optional<WindowPlacement> gf_windowPlacement(WindowHandle window) {
    WindowLayer* layer = lf_layerFor(window);
    if (layer == nullptr) return std::nullopt;
    return layer->placement(window);
}

Rect gf_clientRect(WindowHandle window) {
    WindowLayer* layer = lf_layerFor(window);
    return layer != nullptr ? layer->clientRect(window) : Rect{};
}

Rect gf_workAreaNear(const Rect& rect) {
    WindowLayer* layer = g_layer.load();
    // Without a layer the rectangle itself is the answer, so a position fitted into it stays as it
    // was.
    return layer != nullptr ? layer->workAreaNear(rect) : rect;
}

void gf_moveWindow(WindowHandle window, int x, int y) {
    if (WindowLayer* layer = lf_layerFor(window)) layer->moveWindow(window, x, y);
}

// Null means that there is nothing to draw on. After a successful begin, gf_endPaint must follow,
// or RecordingWindow refuses the next one.
PaintCanvas* gf_beginPaint(WindowHandle window) {
    WindowLayer* layer = lf_layerFor(window);
    return layer != nullptr ? layer->beginPaint(window) : nullptr;
}

void gf_endPaint(WindowHandle window) {
    if (WindowLayer* layer = lf_layerFor(window)) layer->endPaint(window);
}

int gf_runMessageLoop() {
    WindowLayer* layer = g_layer.load();
    // With no layer this returns at once instead of waiting for messages that cannot come.
    return layer != nullptr ? layer->runMessageLoop() : -1;
}

void gf_quitMessageLoop(int exitCode) {
    if (WindowLayer* layer = g_layer.load()) layer->quitMessageLoop(exitCode);
}

// Answers 0 to every message and does nothing else; RecordingWindow gives it out as the previous
// procedure of a control that had none.
std::intptr_t gf_defaultWindowProc(WindowHandle, MessageId, std::uintptr_t, std::intptr_t) { return 0; }

}  // namespace ui
