#pragma once

// Hands memory that the program has freed back to the system. The C library keeps freed blocks
// in its per-thread arenas for reuse, so after a large structure built on worker threads goes
// (a replaced list of a million rows, the key derivations of a login) the process would stay as
// large as at its peak. Costs a few milliseconds; call it after such a release, not in loops.
void returnFreedMemory();
