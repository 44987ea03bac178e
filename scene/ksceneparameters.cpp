/*
 * Reads the options anew for each default-constructed record; a copied record keeps its source's
 * colour.
 */
#include "scene/ksceneparameters.h"

#include "core/koptions.h"

KSceneParameters::KSceneParameters() : BackgroundColor(GetOptions().defaultSceneBackgroundColor) {}
