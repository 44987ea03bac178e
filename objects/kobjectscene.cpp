#include "objects/kobjectscene.h"

KObjectScene::~KObjectScene() = default;
