// The push buttons of the main window: label, control id and row; never stored.
#pragma once

#include "foundation/settings.h"

namespace settings {

extern PushButton flushStaticButton;         // "Flush static"
extern PushButton tbloZipButton;             // "tblo.zip"
extern PushButton unblockButton;             // "Unblock"
extern PushButton callsignToObjectIdButton;  // "cs->oid:"
extern PushButton blockButton;               // "Block"
extern PushButton nowButton;                 // "Now"
extern PushButton rereadButton;              // "Re-read"

}  // namespace settings
