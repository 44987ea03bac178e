#pragma once

#include "ui/pages/kgeometryobjectpage.h"

class KGroupBox;
class KImageComboBox;

// The page of a selected 3D text: besides the common groups, its
// "Parameters" (size, split size, font, the extrusion with its height and
// segments, and the text), edited through the text's setters, which clamp
// and rebuild the letters.
//
// The font list holds the installed families, read once when the page is
// made; fonts are picked and shown by their name, so a text whose font is
// not installed shows none picked and keeps its font.
class KTextPage : public KGeometryObjectPage {
 public:
  using KGeometryObjectPage::KGeometryObjectPage;

  bool Build() override;

  KGroupBox* gbTextParameters = nullptr;
  KImageComboBox* cmbTextFont = nullptr;

 protected:
  bool HasCreator() const override;
  void RefreshParameters() override;
};
