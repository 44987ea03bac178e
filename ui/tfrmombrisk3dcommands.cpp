// The commands that stay the main window's own: New, About, Exit, Undo,
// Redo and the extrude page's point tools; the binding of every part's.
#include <QApplication>

#include "history/khistory.h"
#include "platform/kaction.h"
#include "platform/kprompter.h"
#include "scene/kscene.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kpage.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/mainwindow/klayoutcommands.h"
#include "ui/mainwindow/kobjectcommands.h"
#include "ui/mainwindow/kobjectlistpanel.h"
#include "ui/mainwindow/kplaybackcommands.h"
#include "ui/mainwindow/kpublishingcommands.h"
#include "ui/mainwindow/ksurfacecommands.h"
#include "ui/mainwindow/ktransformcommands.h"
#include "ui/mainwindow/kviewspanel.h"
#include "ui/pages/kextrudepage.h"
#include "ui/pages/kpageset.h"
#include "ui/tfrmabout.h"
#include "ui/tfrmombrisk3d.h"

namespace {

void Bind(KAction* action, std::function<void()> handler) {
  action->OnExecute = [handler = std::move(handler)](KAction&) { handler(); };
}

}  // namespace

void TfrmOmbrisk3D::BindActions() {
  KWindowHost& host = *host_;
  host.Documents().Bind();
  host.Objects().Bind();
  host.Surfaces().Bind();
  host.Playback().Bind();
  host.Transform().Bind();
  host.ViewsPanel().Bind();
  host.Layout().Bind();
  host.Publishing().Bind();
  Bind(host.Action(KCommand::New), [this] { NewExecute(); });
  Bind(host.Action(KCommand::About), [this] { AboutExecute(); });
  Bind(host.Action(KCommand::Close), [this] {
    host_->BounceFocus();
    close();
  });
  Bind(host.Action(KCommand::Undo), [this] {
    host_->BounceFocus();
    TellIfOutOfMemory([this] { host_->History()->Undo(); });
    host_->UpdateUndoActions();
  });
  Bind(host.Action(KCommand::Redo), [this] {
    host_->BounceFocus();
    TellIfOutOfMemory([this] { host_->History()->Redo(); });
    host_->UpdateUndoActions();
  });
  Bind(host.Action(KCommand::ObjectListChange), [this] { host_->BounceFocus(); });
  for (int tool = 0; tool < 4; ++tool) {
    Bind(host.Action(KExtrudePage::ToolActions[tool]), [this, tool] {
      host_->BounceFocus();
      host_->Pages()
          ->Get<KExtrudePage>(KPageSet::Extrude)
          ->SetPointTool(static_cast<KExtrudePage::PointTool>(tool));
    });
  }
  // The pop-ups close when the program is activated.
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                   [this](Qt::ApplicationState) { HideHintWindows(this); });
}

void TfrmOmbrisk3D::NewExecute() {
  KWindowHost& host = *host_;
  host.BounceFocus();
  if (!host.Documents().AskSaveChanges()) {
    return;
  }
  auto fresh = std::make_unique<KScene>(host.History());
  fresh->SetAutoKey(host.Transform().AutoKey());
  host.InstallScene(std::move(fresh));
  host.Transform().ResetTools();
  host.OnSceneModified(host.Scene());
  host.OnSelectionChanged(host.Scene());
  host.Pages()->Page(KPageSet::GeometryButtons)->Activate();
  host.Action(KCommand::RotateView)->Execute();
  host.Action(KCommand::PerspectiveView)->Execute();
  host.FrameBar()->SetPos(1);
  host.Layout().RestoreLayout();
  host.ViewsPanel().ResetViews();
  host.UpdateCaption();
  // The refreshes above may have marked it; a New at once followed by
  // another New or an Open asks nothing.
  host.Scene()->ClearModified();
}

void TfrmOmbrisk3D::AboutExecute() {
  host_->BounceFocus();
  // One box for the run, made when first shown and shown again. (The box
  // has no meta-object of its own: findChild would take any dialog for it.)
  TfrmAbout* about = nullptr;
  for (QObject* child : children()) {
    if ((about = dynamic_cast<TfrmAbout*>(child)) != nullptr) break;
  }
  if (about == nullptr) {
    about = new TfrmAbout(this);
  }
  about->ShowModal();
}
