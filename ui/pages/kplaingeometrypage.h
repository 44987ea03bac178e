#pragma once

#include "ui/pages/kgeometryobjectpage.h"

// The page of a selected instance whose mesh is stored with the scene (an
// imported model): the three common groups alone.
class KPlainGeometryPage : public KGeometryObjectPage {
 public:
  using KGeometryObjectPage::KGeometryObjectPage;
  bool Build() override;

 protected:
  bool HasCreator() const override;
};
