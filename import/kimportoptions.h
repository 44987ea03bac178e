#pragma once

#include <cstdint>

// The user's choices for one import, from the import dialog through the
// scene and the dispatcher to the importer, which passes them on untouched
// to the shared building step, the only code that reads them. The values
// are the dialog's; the record limits nothing. The defaults are those the
// import command starts from.
struct KImportOptions {
  // Scale uniformly by ScaleFactor; otherwise so that the largest extent of
  // the imported objects' common bound box becomes BoundBoxSize.
  bool UseScaleFactor = true;
  float ScaleFactor = 0.1f;
  float BoundBoxSize = 1.0f;
  // Move the centre of the common bound box to the scene origin.
  bool CenterGeometry = true;
  // Keep the file's group; otherwise every imported group is dissolved.
  bool CreateGroup = true;
  // Load the images the file names as textures of its materials.
  bool PickAllImages = true;
  // Give every material of the import the four lighting values below.
  bool ApplyToAllSurfaces = false;
  std::int32_t LightingMode = 1;  // 0 lighting disabled, 1 smooth, 2 flat
  bool Specular = true;
  float SelfIllumination = 0.1f;
  float Shininess = 20.0f;
};
