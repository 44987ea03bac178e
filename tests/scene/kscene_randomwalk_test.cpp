// Seeded random sequences of edits over the whole editing surface (creating
// every kind, parameters, moves and keys, cloning, deleting, grouping,
// selecting, frame changes): undoing all of them gives the document saved
// at the start byte for byte, and redoing them the one saved at the end.
//
// OMBRISK_WALK_SEEDS=<first>:<count> runs other seeds than the kept ones.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "scene/kscenedocumentwriter.h"
#include "support/scenedump.h"

namespace {

// Runs long random sequences of scene edits and checks that the history can take all of them back
// and bring them again. Walk owns a random generator, a history and a scene, and each Step draws
// one kind of edit and applies it to whatever is selected. RunWalk saves the scene before and
// after the steps, undoes to the bottom, compares, redoes to the top and compares again. The test
// repeats this for several seeds and finally demands that the structural edits really made steps.
std::string Saved(KScene& scene) {
  std::ostringstream out;
  EXPECT_TRUE(KSceneDocumentWriter(scene).SaveDocument(out));
  return out.str();
}

// The dump without the frame and the auto-key switch, which no undo step
// records.
std::string Dump(const KScene& scene) {
  std::string dump = DumpScene(scene);
  // Cuts the second line together with its line break. In a text of the lines a, b and c, the
  // search gives the start of b, and the erased part ends just before c.
  const std::size_t line = dump.find('\n') + 1;
  dump.erase(line, dump.find('\n', line) + 1 - line);
  return dump;
}

template <class Map>
unsigned AnyId(const Map& map, std::mt19937& random) {
  // An empty map gives 0, which the selecting calls take as no object, so callers need not check
  // first.
  if (map.empty()) return 0;
  auto it = map.begin();
  std::advance(it, std::uniform_int_distribution<std::size_t>(0, map.size() - 1)(random));
  return it->first;
}

// Every random choice comes from one generator, so adding, removing or moving a draw changes all
// that follows for a given seed.
class Walk {
 public:
  explicit Walk(unsigned seed) : random_(seed), scene_(&history_) {}

  KHistory& History() { return history_; }
  KScene& Scene() { return scene_; }

  // Both bounds of the distribution are inclusive, hence the minus one; count must be at least 1.
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
  // Gives -10 to 10 in steps of 0.5: a pick of 0 becomes -10 and a pick of 40 becomes 10. Halves
  // are exact in a float.
  float Value() { return static_cast<float>(Pick(41) - 20) * 0.5f; }

  // The kinds of edit, as Step numbers them.
  enum Kind { Create, Group = 4, Ungroup, Delete, Clone, SetMembers = 12, Kinds = 16 };

  // One edit, chosen at random among those the scene allows now; returns
  // its kind.
  int Step() {
    KScene& s = scene_;
    // An edit that finds nothing to work on still counts as a step of the walk. Only the growth of
    // the history tells whether it did something.
    const int kind = Pick(Kinds);
    switch (kind) {
      case 0: {
        // Type 5 stands twice and is drawn twice as often as the others. Type 8 passes the next
        // check one time in four, so it is built in about one of 48 draws.
        static const int types[] = {5, 5, 6, 7, 9, 10, 1, 2, 11, 3, 4, 8};
        const int type = types[Pick(static_cast<int>(std::size(types)))];
        // Texts are few: each one builds its letters with the system font.
        if (type == 8 && Pick(4) != 0) break;
        s.CreateGeometryInstanceWithGeometryResourceArray(
            static_cast<KGeometryResourceCreatorType>(type), "Shape", "", nullptr, nullptr);
        break;
      }
      case 1:
        if (Pick(2) == 0)
          s.CreateLight(Pick(2), "Light");
        else
          s.CreateCamera(Pick(4), "Camera");
        break;
      case 2:
        if (!s.Objects().Resources().empty()) {
          const unsigned resource = AnyId(s.Objects().Resources(), random_);
          // Only a resource of its own, not a text's letter.
          if (s.Objects().CountInstancesOf(resource) > 0)
            s.CreateGeometryInstance(resource, "Again", nullptr);
        }
        break;
      case 3:
        Select();
        break;
      case 4:
        // Half of the time the selection left by earlier steps is used, which also brings in
        // combinations that Select alone would not make.
        if (Pick(2) == 0) Select();
        if (s.CanGroupSelection()) s.GroupSelection();
        break;
      case 5:
        // Two times in three a group is selected first. Otherwise ungrouping meets any selection,
        // including none, and must cope with it.
        if (Pick(3) != 0) s.SelectObject(AnyId(s.Objects().Groups(), random_), nullptr);
        s.UngroupSelection();
        break;
      case 6:
        if (Pick(3) == 0) Select();
        s.DeleteSelection();
        break;
      case 7: {
        static const int modes[] = {0, 1, 2, 1 | 4, 2 | 4, 4, 1 | 4 | 8, 2 | 4 | 8};
        s.CloneSelectedObject("Twin", modes[Pick(static_cast<int>(std::size(modes)))]);
        break;
      }
      case 8:
        Move();
        break;
      case 9:
        Key();
        break;
      case 10:
        // Frames run from 1 to 30. The frame is set first and then applied, so that later edits
        // start from the objects' state at that frame.
        s.SetCurrentFrame(1 + Pick(30));
        s.ApplyCurrentFrame();
        break;
      case 11:
        EditParameters();
        break;
      case 12:
        if (Pick(3) != 0) s.SelectObject(AnyId(s.Objects().Groups(), random_), nullptr);
        if (KGeometryGroup* group = s.GetSelected<KGeometryGroup>()) {
          // A copy of the list, since the call below changes the group's own. It may lose one
          // random member and gain instances that are in no group.
          std::vector<unsigned> ids(group->Parameters.ChildIds.begin(),
                                    group->Parameters.ChildIds.end());
          if (!ids.empty() && Pick(2) == 0)
            ids.erase(ids.begin() + Pick(static_cast<int>(ids.size())));
          for (const auto& [id, instance] : s.Objects().Instances())
            if (!instance->Parameters.InGroup && Pick(4) == 0) ids.push_back(id);
          s.SetSelectedGroupMembers(ids);
        }
        break;
      case 13:
        s.CreateMaterial(Pick(2) ? "Surface" : "", nullptr);
        break;
      case 14:
        s.SetAutoKey(!s.GetAutoKey());
        break;
      case 15:
        if (Pick(2) == 0 && !s.Objects().Groups().empty()) {
          // A group's own members as its new list, in another order.
          s.SelectObject(AnyId(s.Objects().Groups(), random_), nullptr);
          KGeometryGroup* group = s.GetSelected<KGeometryGroup>();
          // Reversed iterators keep the members and change only their order. The check for an
          // empty map above guarantees that a group is selected here.
          std::vector<unsigned> ids(group->Parameters.ChildIds.rbegin(),
                                    group->Parameters.ChildIds.rend());
          s.SetSelectedGroupMembers(ids);
        } else {
          s.SelectObject(0, nullptr);
        }
        break;
    }
    return kind;
  }

 private:
  // Any object, or a few instances and groups outside every group.
  void Select() {
    KScene& s = scene_;
    switch (Pick(5)) {
      case 0:
        s.SelectObject(AnyId(s.Objects().Instances(), random_), nullptr);
        break;
      case 1:
        s.SelectObject(AnyId(s.Objects().Groups(), random_), nullptr);
        break;
      case 2:
        s.SelectObject(
            Pick(2) ? AnyId(s.Objects().Lights(), random_) : AnyId(s.Objects().Cameras(), random_),
            nullptr);
        break;
      default: {
        // The selection is emptied first, then two to four ids are added. The same id can come
        // twice, and 0 comes when a map is empty, so adding must bear both.
        s.SelectObject(0, nullptr);
        const int count = 2 + Pick(3);
        for (int i = 0; i < count; ++i) {
          const unsigned id = Pick(3) ? AnyId(s.Objects().Instances(), random_)
                                      : AnyId(s.Objects().Groups(), random_);
          s.AddToSelection(id, nullptr);
        }
      }
    }
  }

  KPoint Point() { return KPoint(Value(), Value(), Value()); }

  void Move() {
    KScene& s = scene_;
    // GetSelected gives null when the selection is of another type, so at most one branch runs,
    // and none when nothing is selected.
    if (KGeometryInstance* instance = s.GetSelected<KGeometryInstance>()) {
      Pick(2) ? instance->SetPosition(Point(), true) : instance->SetRotation(Point(), true);
    } else if (KGeometryGroup* group = s.GetSelected<KGeometryGroup>()) {
      Pick(2) ? group->SetPosition(Point(), true) : group->SetScale(KPoint(1, 2, 1), true);
    } else if (KLight* light = s.GetSelected<KLight>()) {
      light->SetPosition(Point(), true);
    } else if (KCamera* camera = s.GetSelected<KCamera>()) {
      camera->SetPosition(Point(), true);
    }
  }

  void Key() {
    KScene& s = scene_;
    const int operation = 2 + Pick(3);
    const bool force = Pick(2) == 0;
    if (KGeometryInstance* instance = s.GetSelected<KGeometryInstance>()) {
      instance->CreateKeys(operation, force);
    } else if (KGeometryGroup* group = s.GetSelected<KGeometryGroup>()) {
      group->CreateKeys(operation, force);
    } else if (KLight* light = s.GetSelected<KLight>()) {
      light->CreateKeys(operation, force);
    } else if (KCamera* camera = s.GetSelected<KCamera>()) {
      camera->CreateKeys(operation, force);
    }
  }

  void EditParameters() {
    KScene& s = scene_;
    switch (Pick(5)) {
      case 0:
        s.SetSetting(&KSceneParameters::Width, 100 + Pick(900), true);
        break;
      case 1:
        s.SetSetting(&KSceneParameters::BackgroundColor, Pick(0x1000000), true);
        break;
      case 2:
        if (KGeometryInstance* instance = s.GetSelected<KGeometryInstance>()) {
          // Both calls commit, so this one edit can leave two steps in the history.
          instance->SetName("Named " + std::to_string(Pick(100)), true);
          instance->SetVisible(Pick(2) == 0, true);
        }
        break;
      case 3:
        if (KLight* light = s.GetSelected<KLight>()) light->SetColor(Pick(0x1000000), true);
        // The field of view lies between 30 and 50.
        if (KCamera* camera = s.GetSelected<KCamera>()) camera->SetFieldOfView(Value() + 40, true);
        break;
      case 4:
        if (KGeometryInstance* instance = s.GetSelected<KGeometryInstance>())
          instance->SetTweenParameter(Value(), true);
        break;
    }
  }

  std::mt19937 random_;
  KHistory history_;
  // The scene keeps a pointer to the history, so it must be declared after it: it is then built
  // later and destroyed earlier.
  KScene scene_;
};

// How many steps of each kind of edit went into the history.
using Made = std::vector<int>;

void RunWalk(unsigned seed, int steps, Made& made) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  Walk walk(seed);
  KScene& scene = walk.Scene();
  // A start with something of each kind, not itself undoable.
  scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                        nullptr);
  scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeSphere, "Sphere", "", nullptr,
                                                        nullptr);
  scene.CreateLight(0, "Light");
  scene.CreateCamera(1, "Camera");
  // Dropping the steps that built the start makes this state the bottom of the history, where the
  // undo loop below stops.
  walk.History().Clear();
  const std::string startBytes = Saved(scene);
  const std::string startDump = Dump(scene);

  for (int i = 0; i < steps; ++i) {
    const std::size_t before = walk.History().GetUndoCount();
    const int kind = walk.Step();
    // Counts the edit once however many steps it added; refused edits are left out.
    if (walk.History().GetUndoCount() > before) ++made[static_cast<std::size_t>(kind)];
  }
  const std::string endBytes = Saved(scene);
  const std::string endDump = Dump(scene);

  std::size_t undone = 0;
  while (walk.History().Undo()) ++undone;
  // Undo leaves the counters at their later values, so the start is expected with the counters of
  // the end.
  EXPECT_EQ(Dump(scene), WithCountersOf(startDump, endDump)) << undone << " steps undone";
  // Comparing inside EXPECT_TRUE keeps a failure from printing both documents in full.
  EXPECT_TRUE(Saved(scene) == startBytes) << "the document from the start";
  while (walk.History().Redo()) {
  }
  EXPECT_EQ(Dump(scene), endDump);
  EXPECT_TRUE(Saved(scene) == endBytes) << "the document from the end";
}

TEST(KSceneRandomWalk, UndoingEverythingGivesTheStartAndRedoingTheEnd) {
  unsigned first = 1;
  unsigned count = 6;
  // A value of 10:3 runs seeds 10, 11 and 12, as the number parsing stops at the colon. Without a
  // colon the count stays at 6.
  if (const char* seeds = std::getenv("OMBRISK_WALK_SEEDS")) {
    first = static_cast<unsigned>(std::strtoul(seeds, nullptr, 10));
    if (const char* colon = std::strchr(seeds, ':'))
      count = static_cast<unsigned>(std::strtoul(colon + 1, nullptr, 10));
  }
  Made made(Walk::Kinds, 0);
  for (unsigned seed = first; seed < first + count; ++seed) {
    RunWalk(seed, 300, made);
    // Stops after the first failing seed, so its messages are not buried under those of later
    // ones.
    if (HasFailure()) break;
  }
  // The walk reaches the structural edits, not only their refusals.
  for (int kind :
       {Walk::Create, Walk::Group, Walk::Ungroup, Walk::Delete, Walk::Clone, Walk::SetMembers})
    EXPECT_GT(made[static_cast<std::size_t>(kind)], 5) << "kind " << kind;
}

}  // namespace
