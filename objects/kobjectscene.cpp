#include "objects/kobjectscene.h"

KObjectScene::~KObjectScene() = default;

KInstanceResource* KObjectScene::GetInstanceResource(unsigned /*id*/) const { return nullptr; }
