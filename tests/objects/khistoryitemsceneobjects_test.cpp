// Ownership of materials and textures under their undo items: an object
// belongs to the scene's map or to exactly one operation-0 item, in every
// transition of the history; counted destructors show each object
// destroyed once, by the right owner, and the leak checker that none is
// left over.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "history/khistory.h"
#include "objects/khistoryitemscenematerial.h"
#include "objects/khistoryitemscenetexture.h"
#include "spyobjectscene.h"

namespace {

int destroyed = 0;

template <class T>
struct Counted : T {
  using T::T;
  ~Counted() override { ++destroyed; }
};

struct MaterialKind {
  using Object = KMaterial;
  using Item = KHistoryItemSceneMaterial;
  static constexpr unsigned Id = 0xC00001;
  static constexpr const char* FirstName = "surface";
  static std::unique_ptr<KMaterial> Make(KHistory* history, KObjectScene* scene) {
    return std::make_unique<Counted<KMaterial>>(history, scene, Id, FirstName);
  }
  static auto& Map(SpyObjectScene& scene) { return scene.materials; }
  static void Rename(KMaterial& material, const std::string& name) { material.SetName(name); }
};

struct TextureKind {
  using Object = KTexture;
  using Item = KHistoryItemSceneTexture;
  static constexpr unsigned Id = 0x800001;
  static constexpr const char* FirstName = "wood";
  static std::unique_ptr<KTexture> Make(KHistory* history, KObjectScene* scene) {
    auto texture = std::make_unique<Counted<KTexture>>(scene, history, FirstName, Id);
    const unsigned char picture[] = {1, 2, 3, 4};
    texture->Parameters.ImageData = CopyTextureImageBytes(picture, sizeof picture);
    texture->Parameters.ImageSize = 4;
    texture->Parameters.ImageFormat = 2;
    return texture;
  }
  static auto& Map(SpyObjectScene& scene) { return scene.textures; }
  static void Rename(KTexture& texture, const std::string& name) { texture.SetName(name, true); }
};

// Every field of an object's record, as its bytes.
template <class T>
std::string State(const T& object) {
  std::ostringstream out;
  int count = 0;
  EXPECT_TRUE(object.Save(out, count));
  return out.str();
}

template <class Kind>
class SceneObjectItem : public ::testing::Test {
 protected:
  using Object = typename Kind::Object;
  using Item = typename Kind::Item;

  void SetUp() override { destroyed = 0; }

  // A new object in the scene, its addition recorded as a step of its own.
  Object* AddRecorded() {
    std::unique_ptr<Object> owned = Kind::Make(&history, &scene);
    Object* object = owned.get();
    scene.Attach(std::move(owned));
    history.AddHistory(std::make_unique<Item>(nullptr, &scene, 1, object, nullptr));
    return object;
  }
  // The object taken out of the scene, its removal recorded.
  void RemoveRecorded(Object* object) {
    history.AddHistory(std::make_unique<Item>(nullptr, &scene, scene.Detach(*object)));
  }
  bool InScene(Object* object) {
    auto& map = Kind::Map(scene);
    auto it = map.find(Kind::Id);
    return it != map.end() && it->second.get() == object;
  }

  KHistory history;
  SpyObjectScene scene;
};

using Kinds = ::testing::Types<MaterialKind, TextureKind>;
TYPED_TEST_SUITE(SceneObjectItem, Kinds);

// An undone addition lives in its item until the redo step is dropped; an
// addition still on the undo list stays with the scene when the history is
// cleared.
TYPED_TEST(SceneObjectItem, AnUndoneAdditionIsDestroyedWithItsRedoStep) {
  auto* object = this->AddRecorded();
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(this->history.Undo());
    EXPECT_FALSE(this->InScene(object));
    ASSERT_TRUE(this->history.Redo());
    EXPECT_TRUE(this->InScene(object)) << "the same object comes back under its id";
  }
  this->history.Clear();
  EXPECT_EQ(destroyed, 0);
  EXPECT_TRUE(this->InScene(object));

  ASSERT_EQ(this->scene.received, (std::vector<int>(4, 11)));
  this->history.AddHistory(
      std::make_unique<typename TestFixture::Item>(nullptr, &this->scene, 1, object, nullptr));
  ASSERT_TRUE(this->history.Undo());
  EXPECT_EQ(destroyed, 0);
  auto* other = this->AddRecorded();  // a new step drops the redo list
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(this->InScene(other));
  this->history.Clear();
  EXPECT_EQ(destroyed, 1);
}

// A removal holds the object while it can be undone; clearing the history
// then destroys it, and clearing after the undo destroys nothing.
TYPED_TEST(SceneObjectItem, ARemovalOwnsTheObjectUntilItIsUndone) {
  auto* kept = this->AddRecorded();
  this->RemoveRecorded(kept);
  EXPECT_FALSE(this->InScene(kept));
  ASSERT_TRUE(this->history.Undo());
  EXPECT_TRUE(this->InScene(kept));
  this->history.Clear();
  EXPECT_EQ(destroyed, 0);

  this->RemoveRecorded(kept);
  ASSERT_TRUE(this->history.Undo());
  ASSERT_TRUE(this->history.Redo());
  EXPECT_FALSE(this->InScene(kept));
  this->history.Clear();
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(TypeParam::Map(this->scene).empty());
}

// A parameter change's item exchanges the records: run twice it is the
// identity, for the object and for the item's copy alike.
TYPED_TEST(SceneObjectItem, AParameterItemRunTwiceIsTheIdentity) {
  auto* object = this->AddRecorded();
  const std::string before = State(*object);
  TypeParam::Rename(*object, "renamed");
  const std::string after = State(*object);
  ASSERT_NE(before, after);

  typename TestFixture::Item item(nullptr, &this->scene, 2, object, &object->ParametersSnapshot);
  ASSERT_EQ(item.GetRecord().Name, TypeParam::FirstName);
  ASSERT_TRUE(item.Execute());
  EXPECT_EQ(State(*object), before);
  EXPECT_EQ(item.GetRecord().Name, "renamed");
  ASSERT_TRUE(item.Execute());
  EXPECT_EQ(State(*object), after);
  EXPECT_EQ(item.GetRecord().Name, TypeParam::FirstName);
  item.Release();
  EXPECT_EQ(item.GetOperation(), 2);
  EXPECT_EQ(destroyed, 0) << "a parameter item owns no object";
}

}  // namespace
