// Keeping freed heap memory in the process, for measurements that compare pieces of work
// which allocate and free a lot: without it, whichever side frees a large block last hands its
// pages back and pays fresh page faults on every repetition.
#pragma once

namespace platform {

// From now on freed memory stays with the allocator and large blocks come from the heap as well.
// False when the allocator refuses the setting (then nothing changed).
bool gf_keepFreedMemory();

}  // namespace platform
