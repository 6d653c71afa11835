#include "platform/backend/backend.h"

namespace platform {

std::unique_ptr<Backend> MakeBackend(Pc& machine) { return std::make_unique<Backend>(machine); }

}  // namespace platform
