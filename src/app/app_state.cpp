#include "app/app_state.h"

namespace kelvora
{

std::int64_t QuitRequested = 0;

} // namespace kelvora
