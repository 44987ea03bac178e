#include "core/kuvcoordinates.h"
