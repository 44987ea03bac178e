#pragma once

#include <memory>
#include <span>
#include <vector>

#include "ui/pages/kcommand.h"

class KPage;
class KPageHost;
class KPropertyPage;

// Every kind of object the window makes, each registered once: the command
// that makes it, its creation button, the name a new one is numbered from,
// and the page that shows a selected object of the kind. The page set, the
// object commands and the creation pages all read this table.
class KCreationKinds {
 public:
  // The creation page a kind's button stands on.
  enum class Family { Geometry, Camera, Light };
  using PageFactory = std::unique_ptr<KPropertyPage> (*)(KPageHost& host, KPage* page);

  struct Kind {
    KCommand command;
    Family family;
    // The creator type of a mesh (KGeometryResourceCreatorType), the type
    // of a light (KLight::Type...) or of a camera (KCamera::Type...).
    int type;
    // The name the scene numbers a new object from; null for a command that
    // makes its objects otherwise (the import).
    const char* name;
    // The button: its place among its creation page's buttons and its
    // normal picture (hover and pressed follow it).
    int button;
    int firstImage;
    // The page of a selected object of the kind: the title it is made with
    // and the class that builds it (kinds that share a page stand next to
    // each other and give the same two), and the title the page takes for
    // this kind (null: it keeps its own).
    const char* pageTitle;
    PageFactory makePage;
    const char* selectedTitle;
  };

  // Every kind, in the order of their pages. A new kind's row goes last, so
  // that the pages KPageSet::Index names keep their indices.
  static std::span<const Kind> All();
  // The kinds whose buttons stand on the family's creation page, in the
  // buttons' order.
  static std::vector<const Kind*> Buttons(Family family);
  // The kind of a mesh creator type (lights and cameras: of their type);
  // null for a type no kind has.
  static const Kind* Find(Family family, int type);
};
