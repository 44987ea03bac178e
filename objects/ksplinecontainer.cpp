#include "objects/ksplinecontainer.h"

KSplineContainer::~KSplineContainer() = default;
