// A loopback port for a server a test starts.
#pragma once

namespace tonerwise::harness {

// A TCP port nothing listens on now on 127.0.0.1 (the kernel's pick); 0 when
// none could be had.
int freeLoopbackPort();

} // namespace tonerwise::harness
