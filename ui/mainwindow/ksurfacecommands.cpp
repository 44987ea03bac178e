#include "ui/mainwindow/ksurfacecommands.h"

#include <functional>
#include <string>

#include "objects/kmaterial.h"
#include "platform/kaction.h"
#include "scene/kscene.h"
#include "ui/controls/kpage.h"
#include "ui/mainwindow/kmainwindowhost.h"
#include "ui/pages/kpageset.h"
#include "ui/pages/ksurfacepage.h"
#include "ui/tfrmmaterialname.h"
#include "ui/tfrmtexturemanager.h"

namespace {

void Bind(KAction* action, std::function<void()> handler) {
  action->OnExecute = [handler = std::move(handler)](KAction&) { handler(); };
}

}  // namespace

KSurfaceCommands::KSurfaceCommands(KMainWindowHost& host) : host_(host) {}

void KSurfaceCommands::Bind() {
  ::Bind(host_.Action(KCommand::CreateSurface), [this] { CreateSurfaceExecute(); });
  ::Bind(host_.Action(KCommand::CopySurface), [this] { CopySurfaceExecute(); });
  ::Bind(host_.Action(KCommand::DeleteSurface), [this] { DeleteSurfaceExecute(); });
  ::Bind(host_.Action(KCommand::SwitchMaterialAndGeometry),
         [this] { SwitchMaterialAndGeometryExecute(); });
  frmMaterialName_ = new TfrmMaterialName(host_.Window());
  host_.UpdateCommandStates();
  frmTextureManager_ = new TfrmTextureManager(host_.Window());
  ::Bind(host_.Action(KCommand::TextureManager), [this] { TextureManagerExecute(); });
  if (auto* surface = host_.Pages()->Get<KSurfacePage>(KPageSet::Surface)) {
    surface->OnRenameSurface = [this] { SurfaceListDblClick(); };
  }
}

void KSurfaceCommands::CreateSurfaceExecute() {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  const unsigned next = scene->Objects().NextId(KSceneObjects::MaterialIds);
  scene->CreateMaterial("Surface " + std::to_string(next & 0xFFFFF), nullptr);
  host_.UpdateUndoActions();
}

void KSurfaceCommands::CopySurfaceExecute() {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  const KMaterial* current = scene ? scene->GetCurrentMaterial() : nullptr;
  if (current == nullptr) {
    return;
  }
  scene->CloneSelectedMaterial(current->Parameters.Name + " clone");
  host_.UpdateUndoActions();
}

void KSurfaceCommands::DeleteSurfaceExecute() {
  host_.BounceFocus();
  // A surface that a mesh uses stays.
  KScene* scene = host_.Scene();
  if (scene == nullptr || !scene->CanRemoveCurrentMaterial()) {
    return;
  }
  scene->RemoveCurrentMaterial();
  host_.UpdateUndoActions();
}

void KSurfaceCommands::SwitchMaterialAndGeometryExecute() {
  host_.BounceFocus();
  KPage* surface = host_.PageAt(KPageSet::Surface);
  if (surface->IsActive()) {
    // Back to the page of the selected object's kind, as "Show selected
    // object page" does.
    if (KPage* page = host_.SelectedObjectPage()) page->Activate();
  } else {
    surface->Activate();
  }
}

void KSurfaceCommands::SurfaceListDblClick() {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  frmMaterialName_->Execute(scene);
  host_.UpdateUndoActions();
}

void KSurfaceCommands::TextureManagerExecute() {
  host_.BounceFocus();
  frmTextureManager_->SetScene(host_.Scene());
  frmTextureManager_->ShowModal();
  host_.UpdateUndoActions();
  if (host_.Scene() != nullptr) {
    host_.RefreshSelection();
  }
}
