#include "ui/mainwindow/ktoolstrip.h"

#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kimage.h"
#include "ui/pages/kcommand.h"

KDownImageButton* KToolStrip::AddButton(KControlsContainer* strip, const char* name,
                                        KAction* action, int firstImage, int images, bool autoDown,
                                        bool down) {
  auto* button = new KDownImageButton(strip);
  button->setObjectName(name);
  const int id = firstImage;
  if (images == 4) {
    button->LoadImages(id, id + 1, id + 2, id + 3, 0);
  } else {
    button->LoadImages(id, id, id + 1, id + 2, 0);
  }
  // A command that is off (a tool the selection does not take, Camera view
  // without a camera) shows its button off, faded: the buttons have no
  // disabled pictures.
  button->FollowActionEnabled();
  button->SetAutoDown(autoDown);
  button->SetDown(down);
  button->SetAction(action);
  strip->AddControl(button);
  return button;
}

void KToolStrip::AddSeparator(KControlsContainer* strip, int picture) {
  auto* separator = new KImage(strip);
  separator->LoadPicture(picture);
  strip->AddControl(separator);
}

KDownImageButton* KToolStrip::AddCommandButton(KControlsContainer* strip,
                                               const KCommandEntry& entry, KAction* action) {
  const KToolButtonPlace& place = entry.button;
  if (place.separatorBefore != 0) {
    AddSeparator(strip, place.separatorBefore);
  }
  return AddButton(strip, place.name, action, place.firstImage, place.images, place.autoDown,
                   place.down);
}
