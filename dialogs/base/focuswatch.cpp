// The focus watcher is all in its header; this file gives it its meta-object.
#include "dialogs/base/focuswatch.h"
