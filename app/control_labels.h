// The labels of the controls band, painted beside their controls at the controls' rows, each in
// the colour its setting's state calls for.
#pragma once

#include "platform/ui/paint_canvas.h"

void gf_paintControlLabels(ui::PaintCanvas& canvas);
