// The idle loop and the start of a mould cycle. The cycle variables it sets are declared in
// cycle/cycle_variables.h, the page requests in cycle/page_requests.h.
#pragma once

namespace cycle {

// The idle loop: waits for the strobe and starts a mould cycle; never returns.
[[noreturn]] void IdleLoop();

}  // namespace cycle
