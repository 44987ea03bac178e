#include "objects/ktexture.h"

#include <gtest/gtest.h>

#include <vector>

#include "history/khistory.h"
#include "imagefixtures.h"
#include "objects/khistoryitemscenetexture.h"
#include "spyobjectscene.h"

namespace {

std::vector<unsigned char> Png(unsigned width, unsigned height, bool alpha) {
  return imagefixtures::Pattern(width, height, alpha ? 4 : 3).EncodePng();
}

std::vector<unsigned char> Jpeg(unsigned width, unsigned height) { return imagefixtures::Jpeg(width, height); }

void Store(KTexture& texture, const std::vector<unsigned char>& bytes, int format) {
  texture.Parameters.ImageData = std::make_shared<unsigned char[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), texture.Parameters.ImageData.get());
  texture.Parameters.ImageSize = static_cast<int>(bytes.size());
  texture.Parameters.ImageFormat = format;
  texture.Uploaded = false;
}

// Without a GL context the GL calls do nothing; what the texture decodes and
// keeps is still observable.
TEST(KTexture, BindDecodesOnceAndTellsWhetherThePictureHasAlpha) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    bool alpha;
    unsigned width, height;
  } cases[] = {
      {"24-bit PNG", Png(8, 4, false), false, 8, 4},
      {"32-bit PNG", Png(4, 4, true), true, 4, 4},
      {"JPEG", Jpeg(16, 8), false, 16, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KTexture texture(nullptr, nullptr, "t", 0x800001);
    Store(texture, c.bytes, 2);
    EXPECT_EQ(texture.Bind(), c.alpha);
    EXPECT_TRUE(texture.Uploaded);
    EXPECT_EQ(texture.PixelsWidth, c.width);
    EXPECT_EQ(texture.PixelsHeight, c.height);
    EXPECT_EQ(texture.Pixels.size(), c.width * c.height * (c.alpha ? 4u : 3u));

    // A second bind only binds: the pixels of the first upload stay.
    texture.Pixels.assign(1, 0);
    EXPECT_EQ(texture.Bind(), c.alpha);
    EXPECT_EQ(texture.Pixels.size(), 1u);
  }
}

TEST(KTexture, UndecodableBytesAreTriedOnceAndLeaveTheAlphaFlag) {
  KTexture texture(nullptr, nullptr, "t", 1);
  Store(texture, {1, 2, 3, 4, 5, 6, 7, 8}, 1);
  texture.HasAlpha = true;
  EXPECT_TRUE(texture.Bind());
  EXPECT_TRUE(texture.Uploaded);
  EXPECT_TRUE(texture.Pixels.empty());

  // Stored pictures are at most 2048 on a side; a larger one is not
  // decoded.
  KTexture huge(nullptr, nullptr, "t", 1);
  Store(huge, Png(2049, 1, true), 2);
  EXPECT_FALSE(huge.Bind());
  EXPECT_TRUE(huge.Pixels.empty());
  Store(huge, Jpeg(1, 2049), 1);
  huge.Bind();
  EXPECT_TRUE(huge.Pixels.empty());
  KTexture largest(nullptr, nullptr, "t", 1);
  Store(largest, Png(2048, 1, false), 2);
  largest.Bind();
  EXPECT_EQ(largest.PixelsWidth, 2048u);

  // Truncated pictures must not crash the decoders either.
  const auto png = Png(16, 16, true);
  const auto jpeg = Jpeg(16, 16);
  for (const auto* bytes : {&png, &jpeg})
    for (std::size_t cut = 1; cut < bytes->size(); cut += 7) {
      KTexture cutTexture(nullptr, nullptr, "t", 1);
      Store(cutTexture, std::vector<unsigned char>(bytes->begin(), bytes->begin() + cut), 2);
      cutTexture.Bind();
    }
}

TEST(KTexture, NotifyReachesTheSceneOnlyWhenItShould) {
  SpyObjectScene scene;
  KTexture texture(&scene, nullptr, "t", 1);
  KTexture other(nullptr, nullptr, "o", 2);
  texture.Notify(&other, 1 | 2);
  texture.Notify(&other, 0);
  texture.Notify(&scene, 1);
  texture.NotificationsSuspended = true;
  texture.Notify(&other, 1);
  EXPECT_EQ(scene.received, std::vector<int>{3});
  EXPECT_EQ(scene.senders, std::vector<KObject*>{&texture});
}

// Typing a name marks the scene modified at once without a notification or
// an undo step; leaving the edit makes one step back to the name from
// before the typing, which keeps the picture.
TEST(KTexture, NameAndPublishFlagEditsAreOneStepEach) {
  KHistory history;
  SpyObjectScene scene;
  KTexture texture(&scene, &history, "wood", 0x800001);
  Store(texture, {1, 2, 3}, 1);
  const unsigned char* picture = texture.Parameters.ImageData.get();
  texture.SetName("woo", false);
  EXPECT_TRUE(scene.modified);
  EXPECT_EQ(history.GetUndoCount(), 0u);
  texture.SetName("wood", true);
  EXPECT_EQ(history.GetUndoCount(), 0u) << "committing the name it began with";
  texture.SetName("oak", false);
  texture.SetName("oak tree", true);
  texture.SetAlwaysPublish(true, true);
  EXPECT_TRUE(scene.received.empty());
  ASSERT_EQ(history.GetUndoCount(), 2u);
  history.Undo();
  EXPECT_FALSE(texture.Parameters.AlwaysPublish);
  history.Undo();
  EXPECT_EQ(texture.Parameters.Name, "wood");
  EXPECT_EQ(texture.Parameters.ImageData.get(), picture);
  EXPECT_EQ(scene.received, (std::vector<int>{11, 11}));
}

// A picture replacement's step exchanges the whole record and marks the
// picture for upload; dropped, it lets go of the picture it holds.
TEST(KHistoryItemSceneTexture, AReplacementSwapsThePictureAndFreesTheOneLeft) {
  SpyObjectScene scene;
  KTexture texture(&scene, nullptr, "t", 0x800001);
  Store(texture, {1, 2, 3}, 1);
  KTextureParameters old = texture.Parameters;
  std::weak_ptr<unsigned char[]> oldPicture = old.ImageData;
  Store(texture, {4, 5}, 2);
  texture.Uploaded = true;
  {
    KHistoryItemSceneTexture replaced(nullptr, &scene, 3, &texture, &old);
    old = KTextureParameters();
    ASSERT_TRUE(replaced.Execute());
    EXPECT_EQ(texture.Parameters.ImageSize, 3);
    EXPECT_EQ(texture.Parameters.ImageFormat, 1);
    EXPECT_FALSE(texture.Uploaded);
    ASSERT_TRUE(replaced.Execute());
    EXPECT_EQ(texture.Parameters.ImageSize, 2);
    replaced.Release();
    replaced.Release();
  }
  EXPECT_TRUE(oldPicture.expired());
  EXPECT_EQ(texture.Parameters.ImageData[1], 5);
  EXPECT_EQ(scene.received, (std::vector<int>{11, 11}));
}

}  // namespace
