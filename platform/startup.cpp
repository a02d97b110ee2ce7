#include "platform/startup.h"

#include <malloc.h>

namespace kovra {

void prepareProcess() { ::mallopt(M_ARENA_MAX, allocatorArenas); }

}  // namespace kovra
