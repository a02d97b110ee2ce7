// The focus watcher is all in its header; this file gives it its meta-object.
#include "dialogs/focuswatch.h"
