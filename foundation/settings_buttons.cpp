// The push buttons of the main window.
#include "foundation/settings_buttons.h"

namespace settings {

PushButton flushStaticButton{"Flush static", 32857, 369};
PushButton tbloZipButton{"tblo.zip", 32804, 175};
PushButton unblockButton{"Unblock", 32829, 257};
PushButton callsignToObjectIdButton{"cs->oid:", 32830, 257};
PushButton blockButton{"Block", 32832, 257};
PushButton nowButton{"Now", 32847, 313};
PushButton rereadButton{"Re-read", 32838, 341};

}  // namespace settings
