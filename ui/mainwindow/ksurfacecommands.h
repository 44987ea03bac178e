#pragma once

class KMainWindowHost;
class TfrmMaterialName;
class TfrmTextureManager;

// The main window's surface commands: Create, Copy and Delete surface,
// the renaming of the current surface (the surface list's double click),
// the switch between the surface page and the selection's page, and the
// texture manager.
class KSurfaceCommands {
 public:
  explicit KSurfaceCommands(KMainWindowHost& host);

  // Makes the rename and texture manager dialogs and binds the surface
  // actions.
  void Bind();

  void CreateSurfaceExecute();
  void CopySurfaceExecute();
  void DeleteSurfaceExecute();
  void SwitchMaterialAndGeometryExecute();
  void SurfaceListDblClick();
  void TextureManagerExecute();
  TfrmTextureManager* TextureManager() const { return frmTextureManager_; }
  TfrmMaterialName* MaterialName() const { return frmMaterialName_; }

 private:
  KMainWindowHost& host_;
  TfrmMaterialName* frmMaterialName_ = nullptr;
  TfrmTextureManager* frmTextureManager_ = nullptr;
};
