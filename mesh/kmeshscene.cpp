#include "mesh/kmeshscene.h"

KMeshScene::~KMeshScene() = default;
