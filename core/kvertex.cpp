#include "core/kvertex.h"
