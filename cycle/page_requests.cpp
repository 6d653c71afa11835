/*
 * Keeps the page request in module state; PageRequest binds to it, so pageRequests must be defined
 * first.
 */
#include "cycle/page_requests.h"

#include "platform/module_state.h"

namespace cycle {

namespace {
struct PageRequests {
  uint8_t pageRequest = 0;
};
platform::Global<PageRequests> pageRequests;
}  // namespace

uint8_t& PageRequest = pageRequests->pageRequest;

}  // namespace cycle
