// The program's entry point: the FLTK window layer, then the process's steps.
#include "app/entry_point.h"
#include "foundation/log.h"
#include "platform/ui/fltk/fltk_window_layer.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::unique_ptr<ui::WindowLayer> layer = ui::gf_makeFltkWindowLayer();
    ui::gf_setWindowLayer(layer.get());
    const int code = gf_programMain(std::vector<std::string>(argv + 1, argv + argc));
    // As the process ends on Windows: the detached threads go with it instead of racing the
    // static destructors.
    gf_closeLog();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
