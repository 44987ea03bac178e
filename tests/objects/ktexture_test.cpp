#include "objects/ktexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "history/khistory.h"
#include "imagefixtures.h"
#include "objects/khistoryitemscenetexture.h"
#include "objects/ktextureimage.h"
#include "spyobjectscene.h"
#include "support/logcapture.h"
#include "support/recordbytes.h"

namespace {

std::vector<unsigned char> PatternPng(unsigned width, unsigned height, bool alpha) {
  return imagefixtures::Pattern(width, height, alpha ? 4 : 3).EncodePng();
}

void Store(KTexture& texture, const std::vector<unsigned char>& bytes, int format) {
  texture.Parameters.ImageData = CopyTextureImageBytes(bytes.data(), bytes.size());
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
      {"24-bit PNG", PatternPng(8, 4, false), false, 8, 4},
      {"32-bit PNG", PatternPng(4, 4, true), true, 4, 4},
      {"JPEG", imagefixtures::Jpeg(16, 8), false, 16, 8},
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
  Store(huge, PatternPng(2049, 1, true), 2);
  EXPECT_FALSE(huge.Bind());
  EXPECT_TRUE(huge.Pixels.empty());
  Store(huge, imagefixtures::Jpeg(1, 2049), 1);
  huge.Bind();
  EXPECT_TRUE(huge.Pixels.empty());
  KTexture largest(nullptr, nullptr, "t", 1);
  Store(largest, PatternPng(2048, 1, false), 2);
  largest.Bind();
  EXPECT_EQ(largest.PixelsWidth, 2048u);

  // Truncated pictures must not crash the decoders either.
  const auto png = PatternPng(16, 16, true);
  const auto jpeg = imagefixtures::Jpeg(16, 16);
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
  std::weak_ptr<const unsigned char[]> oldPicture = old.ImageData;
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

// An image file through the texture: the kept picture (sides, bytes and
// format by the file's content) and the texts the texture manager shows;
// a refused file's message, with its reason, is logged on one line.
TEST(KTexture, AnImageFileBecomesTheKeptPictureWithTheTextsOfTheOutcome) {
  using imagefixtures::Bmp;
  using imagefixtures::Pattern;
  const std::string words = "Not a picture, only a few words.\n";
  const struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    int format;  // 0: refused
    unsigned width, height;
    bool sameBytes;
    std::string note;  // what follows the information line, or the reason of a refusal
  } cases[] = {
      {"small.jpg", imagefixtures::Jpeg(100, 50), 1, 128, 64, false,
       "\nImage was resized from 100x50 to 128x64"},
      {"kept.jpg", imagefixtures::Jpeg(256, 128), 1, 256, 128, true, ""},
      {"plain.bmp", Bmp(Pattern(64, 64, 3), {}), 2, 64, 64, false, ""},
      {"jpeg-inside.png", imagefixtures::Jpeg(256, 128), 1, 256, 128, true, ""},
      {"grey.bmp", Bmp(Pattern(8, 8, 3), {8, 40, false, 0, {}}), 0, 0, 0, false,
       KImage::UnsupportedText},
      {"words.png", std::vector<unsigned char>(words.begin(), words.end()), 0, 0, 0, false,
       "The file is not a JPEG, PNG or BMP picture."},
  };
  const std::string untouched = "as the caller gave it";
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = imagefixtures::WriteFile(c.name, c.bytes);
    KHistory history;
    KTexture texture(nullptr, &history, c.name, 0x800001);
    KFileProblem problem = KFileProblem::NoMesh();  // stale
    std::string information = untouched;
    log.Clear();
    const bool loaded = texture.LoadImageFile(path, problem, information);
    EXPECT_EQ(loaded, c.format != 0);
    EXPECT_EQ(history.GetUndoCount(), 0u);
    const KTextureParameters& p = texture.Parameters;
    if (!loaded) {
      EXPECT_EQ(KTexture::LoadingErrorText(path, problem),
                "Error during loading '" + path + "' image file\n" + c.note);
      EXPECT_EQ(log.Lines(), std::vector<std::string>{"KTexture::LoadImageFile Error during "
                                                      "loading '" +
                                                      path + "' image file: " + c.note});
      EXPECT_EQ(information, untouched);
      EXPECT_EQ(p.ImageData, nullptr);
      EXPECT_EQ(p.ImageFormat, 0);
      continue;
    }
    EXPECT_FALSE(problem.IsSet());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(information,
              c.note.empty() ? untouched : "Information about '" + path + "' image file" + c.note);
    EXPECT_EQ(p.ImageFormat, c.format);
    ASSERT_NE(p.ImageData, nullptr);
    const std::vector<unsigned char> kept(p.ImageData.get(), p.ImageData.get() + p.ImageSize);
    EXPECT_EQ(kept == c.bytes, c.sameBytes);
    KImage image;
    ASSERT_TRUE(KTextureImage::DecodeStored(kept.data(), kept.size(), image));
    EXPECT_EQ(image.Width(), c.width);
    EXPECT_EQ(image.Height(), c.height);
    EXPECT_FALSE(texture.Uploaded);
  }

  // The preview shows the kept picture centred, every pixel as the file had
  // it; a texture without a picture previews black.
  KTexture texture(nullptr, nullptr, "plain", 1);
  KFileProblem problem;
  std::string information;
  ASSERT_TRUE(texture.LoadImageFile(imagefixtures::WriteFile("preview.bmp", cases[2].bytes),
                                    problem, information));
  const std::vector<unsigned char> preview = texture.DrawToBitmap(128, 64);
  ASSERT_EQ(preview.size(), 128u * 64u * 3u);
  const KImage pattern = Pattern(64, 64, 3);
  EXPECT_EQ(std::vector<unsigned char>(preview.begin() + 32 * 3, preview.begin() + 96 * 3),
            std::vector<unsigned char>(pattern.Pixels(), pattern.Pixels() + 64 * 3));
  EXPECT_EQ(preview[0], 0);
  const std::vector<unsigned char> empty = KTexture(nullptr, nullptr, "", 2).DrawToBitmap(4, 4);
  EXPECT_EQ(empty, std::vector<unsigned char>(48, 0));
}

// The picture a texture shows, as its upload decodes it.
struct Shown {
  unsigned width, height;
  bool alpha;
  bool operator==(const Shown&) const = default;
};
Shown Show(KTexture& texture) {
  EXPECT_FALSE(texture.Uploaded) << "every change of the picture asks for a new upload";
  const bool alpha = texture.Bind();
  return {texture.PixelsWidth, texture.PixelsHeight, alpha};
}

// Replacing is one step of its own, undone and redone with the picture
// that belongs to each state; the name and the publish flag stay out of it.
// Dropped from the history, the step frees exactly the picture the texture
// does not show.
TEST(KTexture, ReplacingThePictureIsOneStepThatAlwaysShowsTheRightPicture) {
  const std::string first = imagefixtures::WriteFile("first.png", PatternPng(16, 8, false));
  const std::string second = imagefixtures::WriteFile("second.png", PatternPng(32, 32, true));
  const std::string words = imagefixtures::WriteFile("words.jpg", {'n', 'o'});
  const Shown small{16, 8, false};
  const Shown large{32, 32, true};
  KHistory history;
  SpyObjectScene scene;
  KTexture texture(&scene, &history, "wood", 0x800001);
  KFileProblem problem;
  std::string information;
  ASSERT_TRUE(texture.LoadImageFile(first, problem, information));
  std::weak_ptr<const unsigned char[]> firstPicture = texture.Parameters.ImageData;
  EXPECT_EQ(Show(texture), small);
  texture.SetAlwaysPublish(true, true);

  LogCapture log;
  ASSERT_FALSE(texture.ReplaceImage(words, problem, information));
  EXPECT_EQ(problem.Text(), "The file is not a JPEG, PNG or BMP picture.");
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"KTexture::ReplaceImage Error during loading '" +
                                                  words + "' image file: " + problem.Text()});
  EXPECT_EQ(history.GetUndoCount(), 1u) << "a failed replacement records nothing";
  EXPECT_EQ(texture.Parameters.ImageData, firstPicture.lock());

  ASSERT_TRUE(texture.ReplaceImage(second, problem, information));
  EXPECT_FALSE(problem.IsSet());
  EXPECT_EQ(history.GetUndoCount(), 2u);
  std::weak_ptr<const unsigned char[]> secondPicture = texture.Parameters.ImageData;
  EXPECT_EQ(texture.Parameters.ImageFormat, 2);
  EXPECT_EQ(Show(texture), large);
  EXPECT_TRUE(scene.received.empty()) << "a replacement sends no notification";

  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(texture.Parameters.ImageData, firstPicture.lock());
    EXPECT_EQ(Show(texture), small);
    EXPECT_EQ(texture.Parameters.Name, "wood");
    EXPECT_TRUE(texture.Parameters.AlwaysPublish);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(texture.Parameters.ImageData, secondPicture.lock());
    EXPECT_EQ(Show(texture), large);
  }
  EXPECT_EQ(scene.received, (std::vector<int>(4, 11)));

  ASSERT_TRUE(history.Undo());
  texture.SetName("oak", true);  // drops the redo step of the replacement
  EXPECT_TRUE(secondPicture.expired());
  EXPECT_FALSE(firstPicture.expired());

  // Without a history the old picture is let go at once.
  KTexture alone(nullptr, nullptr, "t", 2);
  ASSERT_TRUE(alone.LoadImageFile(first, problem, information));
  std::weak_ptr<const unsigned char[]> old = alone.Parameters.ImageData;
  ASSERT_TRUE(alone.ReplaceImage(second, problem, information));
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(Show(alone), large);
}

// A name typed before a replacement and committed after it: its step holds
// only the name, so undoing it never brings back the replaced picture, and
// undoing the replacement never changes the name.
TEST(KTexture, ARenamePendingDuringAReplacementUndoesOnlyTheName) {
  const std::string first = imagefixtures::WriteFile("pending-first.png", PatternPng(16, 8, false));
  const std::string second =
      imagefixtures::WriteFile("pending-second.png", PatternPng(32, 32, true));
  const Shown small{16, 8, false};
  const Shown large{32, 32, true};
  KHistory history;
  SpyObjectScene scene;
  std::weak_ptr<const unsigned char[]> firstPicture, secondPicture;
  {
    KTexture texture(&scene, &history, "wood", 0x800001);
    KFileProblem problem;
    std::string information;
    ASSERT_TRUE(texture.LoadImageFile(first, problem, information));
    firstPicture = texture.Parameters.ImageData;
    texture.SetName("w", false);
    ASSERT_TRUE(texture.ReplaceImage(second, problem, information));
    secondPicture = texture.Parameters.ImageData;
    texture.SetName("walnut", true);
    ASSERT_EQ(history.GetUndoCount(), 2u);

    const struct {
      bool undo;
      const char* name;
      Shown shown;
    } steps[] = {
        {true, "wood", large},    {true, "wood", small}, {false, "wood", large},
        {false, "walnut", large}, {true, "wood", large}, {true, "wood", small},
    };
    for (const auto& step : steps) {
      ASSERT_TRUE(step.undo ? history.Undo() : history.Redo());
      EXPECT_EQ(texture.Parameters.Name, step.name);
      if (!texture.Uploaded)
        EXPECT_EQ(Show(texture), step.shown);
      else
        EXPECT_EQ((Shown{texture.PixelsWidth, texture.PixelsHeight, texture.HasAlpha}), step.shown)
            << "a step of the name keeps the uploaded picture, which is this state's";
    }
    // Both steps are on the redo list: the replacement holds the second
    // picture alone.
    history.Clear();
    EXPECT_TRUE(secondPicture.expired());
    EXPECT_FALSE(firstPicture.expired());
  }
  EXPECT_TRUE(firstPicture.expired());
}

// A texture of a small picture and its record written field by field.
std::string TextureRecord(const std::string& picture, bool withFlag, std::uint8_t flag = 1) {
  RecordWriter w;
  w.Text("Oak").I32(0x800007).I32(2).I32(static_cast<std::int32_t>(picture.size())).Raw(picture);
  if (withFlag) w.U8(flag);
  return w.Bytes();
}
const std::string Picture = std::string("\x89PNG\r\n\x1A\n\0\1", 10);

std::string Saved(const KTexture& texture) {
  return RecordBytes([&](std::ostream& out, int& count) { return texture.Save(out, count); });
}

std::string PictureOf(const KTexture& texture) {
  const KTextureParameters& p = texture.Parameters;
  if (p.ImageData == nullptr) return "";
  return std::string(reinterpret_cast<const char*>(p.ImageData.get()),
                     static_cast<std::size_t>(p.ImageSize));
}

TEST(KTexture, TheRecordHoldsNameIdPictureAndFlag) {
  KTexture texture(nullptr, nullptr, "Oak", 0x800007);
  Store(texture, std::vector<unsigned char>(Picture.begin(), Picture.end()), 2);
  texture.Parameters.AlwaysPublish = true;
  const std::string saved = Saved(texture);
  EXPECT_EQ(Hex(saved), Hex(TextureRecord(Picture, true)));

  KTexture loaded(nullptr, nullptr, "", 0);
  loaded.Uploaded = true;
  std::istringstream in(saved);
  ASSERT_TRUE(loaded.Load(in, static_cast<int>(saved.size())));
  EXPECT_EQ(Hex(Saved(loaded)), Hex(saved));
  EXPECT_EQ(loaded.Id, 0x800007u);
  EXPECT_FALSE(loaded.Uploaded) << "a new picture is uploaded again";

  // A texture without a picture writes an empty one.
  KTexture empty(nullptr, nullptr, "Oak", 0x800007);
  EXPECT_EQ(Hex(Saved(empty)),
            Hex(RecordWriter().Text("Oak").I32(0x800007).I32(0).I32(0).U8(0).Bytes()));
}

TEST(KTexture, AFailedWriteNamesItsField) {
  KTexture texture(nullptr, nullptr, "Oak", 0x800007);
  Store(texture, std::vector<unsigned char>(Picture.begin(), Picture.end()), 2);
  ExpectWriteFailuresNameTheirFields(
      [&](std::ostream& out, int& count) { return texture.Save(out, count); }, {7, 4, 4, 4, 10, 1},
      "KTexture");
}

TEST(KTexture, RecordsOfEitherVersionLoadWhatTheyHold) {
  const struct Case {
    const char* what;
    int version;
    std::string bytes;
    bool flagBefore, flagAfter;
    std::string name;
  } cases[] = {
      {"whole", 1, TextureRecord(Picture, true), false, true, "Oak"},
      {"ends after the picture: the flag stays", 1, TextureRecord(Picture, false), true, true,
       "Oak"},
      {"ends after the picture, flag off", 1, TextureRecord(Picture, false), false, false, "Oak"},
      {"a flag byte of 2 is false", 1, TextureRecord(Picture, true, 2), true, false, "Oak"},
      {"later fields are skipped", 1, TextureRecord(Picture, true) + "later", false, true, "Oak"},
      {"no picture", 1, TextureRecord("", true), false, true, "Oak"},
      {"version 0, the name ends at a zero", 0,
       RecordWriter()
           .Text16(std::string("Pine\0xy", 7))
           .I32(0x800007)
           .I32(2)
           .I32(static_cast<std::int32_t>(Picture.size()))
           .Raw(Picture)
           .Bytes(),
       true, true, "Pine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KTexture texture(nullptr, nullptr, "", 0);
    texture.Parameters.AlwaysPublish = c.flagBefore;
    std::istringstream in(c.bytes + "NEXT");
    const int size = static_cast<int>(c.bytes.size());
    ASSERT_TRUE(c.version == 1 ? texture.Load(in, size) : texture.LoadParameters(in, size));
    EXPECT_EQ(static_cast<int>(in.tellg()), size);
    EXPECT_EQ(texture.Parameters.Name, c.name);
    EXPECT_EQ(texture.Id, 0x800007u);
    EXPECT_EQ(texture.Parameters.ImageFormat, 2);
    EXPECT_EQ(texture.Parameters.AlwaysPublish, c.flagAfter);
    const bool empty = c.bytes.find(Picture) == std::string::npos;
    EXPECT_EQ(PictureOf(texture), empty ? "" : Picture);
    EXPECT_EQ(texture.Parameters.ImageSize, empty ? 0 : 10);
  }
}

// A record cut at any byte, by its size or by the end of the stream, fails
// with the number of the field it cuts and reads nothing past its size; the
// record cut before its flag loads.
TEST(KTexture, ARecordCutAtAnyByteFailsAtTheFieldItCuts) {
  LogCapture log;
  struct Layout {
    int version;
    std::string record;
    std::vector<int> sizes;  // of fields 1, 2, ...
    const char* prefix;
  };
  const Layout layouts[] = {
      {1, TextureRecord(Picture, true), {7, 4, 4, 4, 10, 1}, "KTexture"},
      {0,
       RecordWriter().Text16("Pine").I32(1).I32(2).I32(10).Raw(Picture).Bytes(),
       {2, 4, 4, 4, 4, 10},
       "KTexture::LoadParameters"},
  };
  for (const Layout& layout : layouts) {
    auto message = [&](std::size_t cut) {
      std::size_t end = 0;
      int n = 0;
      while ((end += static_cast<std::size_t>(layout.sizes[n++])) <= cut) {
      }
      return std::string(layout.prefix) + " Error during loading file (" + std::to_string(n) + ")";
    };
    for (std::size_t cut = 0; cut < layout.record.size(); ++cut) {
      SCOPED_TRACE(testing::Message() << "version " << layout.version << ", cut " << cut);
      if (layout.version == 1) {
        log.Clear();
        KTexture bySize(nullptr, nullptr, "", 0);
        std::istringstream whole(layout.record);
        const bool loads = cut == layout.record.size() - 1;
        EXPECT_EQ(bySize.Load(whole, static_cast<int>(cut)), loads);
        EXPECT_LE(static_cast<std::size_t>(whole.tellg()), cut);
        if (!loads) EXPECT_EQ(log.Lines(), std::vector<std::string>{message(cut)});
      }
      log.Clear();
      KTexture byStream(nullptr, nullptr, "", 0);
      std::istringstream cutStream(layout.record.substr(0, cut));
      const int size = static_cast<int>(layout.record.size());
      EXPECT_FALSE(layout.version == 1 ? byStream.Load(cutStream, size)
                                       : byStream.LoadParameters(cutStream, size));
      EXPECT_EQ(log.Lines(), std::vector<std::string>{message(cut)});
      if (layout.version == 0 || cut < layout.record.size() - 1)
        EXPECT_EQ(byStream.Parameters.ImageData, nullptr) << "a picture is taken only whole";
    }
  }
}

// A picture size that the bytes left cannot hold is refused before
// anything is allocated for it, whatever the record's size claims.
TEST(KTexture, APictureSizeBeyondTheBytesLeftIsRefusedBeforeAllocating) {
  LogCapture log;
  auto record = [](int version, std::int32_t imageSize) {
    RecordWriter w;
    if (version == 1)
      w.Text("t");
    else
      w.Text16("t");
    return w.I32(1).I32(1).I32(imageSize).Raw(Picture).U8(1).Bytes();
  };
  const struct {
    int version;
    std::int32_t imageSize;
    int claimed;  // the record's size; 0 for the bytes there are
    const char* message;
  } cases[] = {
      {1, INT32_MAX, 0, "KTexture Error during loading file (5)"},
      {1, INT32_MAX, INT32_MAX, "KTexture Error during loading file (5)"},
      {1, 12, 0, "KTexture Error during loading file (5)"},
      {1, -1, 0, "KTexture Error during loading file (5)"},
      {0, INT32_MAX, 0, "KTexture::LoadParameters Error during loading file (6)"},
      {0, 12, 0, "KTexture::LoadParameters Error during loading file (6)"},
      {0, INT32_MIN, 0, "KTexture::LoadParameters Error during loading file (6)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << ", size " << c.imageSize);
    log.Clear();
    const std::string bytes = record(c.version, c.imageSize);
    KTexture texture(nullptr, nullptr, "", 0);
    bool loaded = true;
    const std::size_t largest = imagefixtures::LargestAllocation([&] {
      std::istringstream in(bytes);
      const int size = c.claimed != 0 ? c.claimed : static_cast<int>(bytes.size());
      loaded = c.version == 1 ? texture.Load(in, size) : texture.LoadParameters(in, size);
    });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.message});
    if (largest != SIZE_MAX) EXPECT_LT(largest, 4096u);
  }
}

}  // namespace
