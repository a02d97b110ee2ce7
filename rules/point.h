#pragma once
// A point of the drawing plane in canvas units: an offset, either coordinate may be negative.
// The rules use the program's one point type, the one management-set files store.

#include "core/fields.h"
