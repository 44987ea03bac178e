#include "objects/kmaterial.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "history/khistory.h"
#include "imagefixtures.h"
#include "objects/khistoryitemscenematerial.h"
#include "spyobjectscene.h"
#include "support/logcapture.h"
#include "support/recordbytes.h"

namespace {

// A new material is named as asked, draws opaque, and takes the next fill
// colour of the palette; its snapshot starts equal, so an edit that is
// committed at once has a step to record.
TEST(KMaterial, ANewMaterialIsOpaqueAndWalksThePalette) {
  KHistory history;
  SpyObjectScene scene;
  KMaterial first(&history, &scene, 0xC00001, "Surface 1");
  EXPECT_EQ(first.Parameters.Name, "Surface 1");
  EXPECT_EQ(first.GetFillColor().a, 1.0f);
  EXPECT_EQ(first.ParametersSnapshot.Name, "Surface 1");
  EXPECT_FALSE(first.ChangePending);

  // Consecutive materials walk the palette of the run, whatever the tests
  // before made of it: red, green, blue, yellow, cyan, magenta, then red.
  std::vector<int> colours{first.Parameters.FillColor.ToRGB()};
  for (int i = 0; i < 12; ++i)
    colours.push_back(KMaterial(nullptr, &scene, 0, "").Parameters.FillColor.ToRGB());
  const std::vector<int> palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
  std::size_t red = 0;
  while (red < 6 && colours[red] != 0xFF0000) ++red;
  ASSERT_LT(red, 6u);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(colours[red + i], palette[i % 6]) << i;
}

TEST(KMaterial, ColourGettersTakeTheirAlphaFromTheTransparency) {
  KMaterial material(nullptr, nullptr, 1, "m");
  material.Parameters.Transparency = 50;
  material.Parameters.PointsColor = KColor(0x102030);
  using Getter = KColor (KMaterial::*)() const;
  for (Getter get :
       {&KMaterial::GetFillColor, &KMaterial::GetLinesColor, &KMaterial::GetCartoonShaderLineColor,
        &KMaterial::GetPointsColor, &KMaterial::GetSpecularColor}) {
    EXPECT_FLOAT_EQ((material.*get)().a, 0.5f);
  }
  EXPECT_EQ(material.GetPointsColor().ToRGB(), 0x102030);
  EXPECT_EQ(material.Parameters.PointsColor.a, 1.0f) << "the stored colour keeps alpha 1";
}

TEST(KMaterial, NotifyDropsTheCreatorFlagAndSkipsTheScene) {
  SpyObjectScene scene;
  KMaterial material(nullptr, &scene, 1, "m");
  material.Notify(&material, 32 | 1 | 2);
  material.Notify(&scene, 1);
  EXPECT_EQ(scene.received, std::vector<int>{3});
  EXPECT_EQ(scene.senders, std::vector<KObject*>{&material});
}

// Every setter stores its value (clamped where the page does not bound it)
// and tells the scene what to redraw or rebuild; a committed change is one
// undo step that brings every field back.
TEST(KMaterial, SettersStoreNotifyAndUndoAsOneStep) {
  using Set = void (*)(KMaterial&);
  using Check = bool (*)(const KMaterialParameters&);
  struct Case {
    const char* what;
    Set set;
    Check changed;
    int flags;
  } cases[] = {
      {"fill colour", [](KMaterial& m) { m.SetFillShaderColor(0x123456, true); },
       [](const KMaterialParameters& p) { return p.FillColor.ToRGB() == 0x123456; }, 3},
      {"specular colour", [](KMaterial& m) { m.SetSpecularColor(0x0A0B0C, true); },
       [](const KMaterialParameters& p) { return p.SpecularColor.ToRGB() == 0x0A0B0C; }, 3},
      {"lines colour", [](KMaterial& m) { m.SetLinesColor(0x010203, true); },
       [](const KMaterialParameters& p) { return p.LinesColor.ToRGB() == 0x010203; }, 3},
      {"surface lines", [](KMaterial& m) { m.SetSurfaceLines(true, true); },
       [](const KMaterialParameters& p) { return p.SurfaceLines; }, 3},
      {"double sided", [](KMaterial& m) { m.SetDoubleSided(true, true); },
       [](const KMaterialParameters& p) { return p.DoubleSided; }, 3},
      {"shaking lines", [](KMaterial& m) { m.SetShakingLines(true, true); },
       [](const KMaterialParameters& p) { return p.ShakingLines; }, 3},
      {"fill shader, always committed", [](KMaterial& m) { m.SetFillShader(2); },
       [](const KMaterialParameters& p) { return p.FillShader == 2; }, 3},
      {"shading rebuilds", [](KMaterial& m) { m.SetShading(2, true); },
       [](const KMaterialParameters& p) { return p.Shading == 2; }, 4 | 3},
      {"self illumination clamped above", [](KMaterial& m) { m.SetSelfIllumination(1.5f, true); },
       [](const KMaterialParameters& p) { return p.SelfIllumination == 1.0f; }, 3},
      {"self illumination clamped below", [](KMaterial& m) { m.SetSelfIllumination(-1.0f, true); },
       [](const KMaterialParameters& p) { return p.SelfIllumination == 0.0f; }, 3},
      {"shininess clamped below", [](KMaterial& m) { m.SetShininess(-3.0f, true); },
       [](const KMaterialParameters& p) { return p.Shininess == 0.0f; }, 3},
      {"shininess clamped above", [](KMaterial& m) { m.SetShininess(2000.0f, true); },
       [](const KMaterialParameters& p) { return p.Shininess == 1000.0f; }, 3},
      {"transparency not clamped", [](KMaterial& m) { m.SetTransparency(250, true); },
       [](const KMaterialParameters& p) { return p.Transparency == 250; }, 3},
      {"blending, always committed", [](KMaterial& m) { m.SetBlending(1); },
       [](const KMaterialParameters& p) { return p.Blending == 1; }, 3},
      {"lines thickness not clamped", [](KMaterial& m) { m.SetLinesThickness(-2.0f, true); },
       [](const KMaterialParameters& p) { return p.LinesThickness == -2.0f; }, 3},
      {"surface points", [](KMaterial& m) { m.SetSurfacePoints(true, true); },
       [](const KMaterialParameters& p) { return p.SurfacePoints; }, 3},
      {"points size", [](KMaterial& m) { m.SetPointsSize(7.0f, true); },
       [](const KMaterialParameters& p) { return p.PointsSize == 7.0f; }, 3},
      {"points colour", [](KMaterial& m) { m.SetPointsColor(0x405060, true); },
       [](const KMaterialParameters& p) { return p.PointsColor.ToRGB() == 0x405060; }, 3},
      {"cartoon line colour", [](KMaterial& m) { m.SetCartoonShaderLineColor(0x708090, true); },
       [](const KMaterialParameters& p) { return p.CartoonShaderLineColor.ToRGB() == 0x708090; },
       3},
      {"cartoon line thickness", [](KMaterial& m) { m.SetCartoonShaderLineThickness(0.5f, true); },
       [](const KMaterialParameters& p) { return p.CartoonShaderLineThickness == 0.5f; }, 3},
      {"cartoon levels not clamped", [](KMaterial& m) { m.SetCartoonShaderLevels(-4, true); },
       [](const KMaterialParameters& p) { return p.CartoonShaderLevels == -4; }, 3},
      {"cartoon range", [](KMaterial& m) { m.SetCartoonLineRange(0.5f, true); },
       [](const KMaterialParameters& p) { return p.LinesMaxRange == 0.5f; }, 3},
      {"texture rebuilds", [](KMaterial& m) { m.SetTexture(0x800002, true); },
       [](const KMaterialParameters& p) { return p.TextureId == 0x800002; }, 4 | 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KHistory history;
    SpyObjectScene scene;
    KMaterial material(&history, &scene, 0xC00001, "m");
    const KMaterialParameters before = material.Parameters;
    c.set(material);
    EXPECT_TRUE(c.changed(material.Parameters));
    EXPECT_EQ(scene.received, std::vector<int>{c.flags});
    ASSERT_EQ(history.GetUndoCount(), 1u);
    history.Undo();
    EXPECT_FALSE(c.changed(material.Parameters));
    EXPECT_EQ(material.Parameters.FillColor.ToRGB(), before.FillColor.ToRGB());
    EXPECT_EQ(scene.received.back(), 1 | 2 | 8) << "the undo step tells the scene";
    history.Redo();
    EXPECT_TRUE(c.changed(material.Parameters));
  }
}

// A colour dragged away and back compares as the int it was given: no step.
TEST(KMaterial, ADragBackToTheStartingColourRecordsNothing) {
  KHistory history;
  KMaterial material(&history, nullptr, 1, "m");
  const int start = material.Parameters.PointsColor.ToRGB();
  material.SetPointsColor(0x00FF00, false);
  material.SetPointsColor(start, true);
  EXPECT_EQ(history.GetUndoCount(), 0u);
  EXPECT_EQ(material.Parameters.PointsColor.ToRGB(), start);
  material.SetPointsColor(0x00FF00, false);
  material.SetPointsColor(0x0000FF, true);
  ASSERT_EQ(history.GetUndoCount(), 1u);
  history.Undo();
  EXPECT_EQ(material.Parameters.PointsColor.ToRGB(), start);

  // A float likewise; every call notifies, recorded or not. A clamped
  // value is compared as stored: 1.5 and 1.0 are the same illumination.
  SpyObjectScene scene;
  material.Scene = &scene;
  material.SetShininess(35.5f, false);
  material.SetShininess(20.0f, true);
  material.SetSelfIllumination(1.0f, true);
  material.SetSelfIllumination(1.5f, true);
  EXPECT_EQ(scene.received, (std::vector<int>{3, 3, 3, 3}));
  EXPECT_EQ(history.GetUndoCount(), 1u) << "only the first illumination change is a step";
}

TEST(KMaterial, RenamingIsOneStepAndTheSameNameNothing) {
  KHistory history;
  SpyObjectScene scene;
  KMaterial material(&history, &scene, 1, "m");
  material.SetName("m");
  EXPECT_EQ(history.GetUndoCount(), 0u);
  EXPECT_TRUE(scene.received.empty());
  material.SetName("Surface");
  EXPECT_EQ(material.Parameters.Name, "Surface");
  EXPECT_EQ(scene.received, std::vector<int>{3});
  ASSERT_EQ(history.GetUndoCount(), 1u);
  history.Undo();
  EXPECT_EQ(material.Parameters.Name, "m");
}

// Adding and removing a material as undo items: operation 1 takes it out of
// the scene, operation 0 puts it back; dropping a removal destroys it.
TEST(KHistoryItemSceneMaterial, MovesTheMaterialOutOfTheSceneAndBack) {
  SpyObjectScene scene;
  auto owned = std::make_unique<KMaterial>(nullptr, &scene, 0xC00001, "m");
  KMaterial* material = owned.get();
  scene.Attach(std::move(owned));
  KHistoryItemSceneMaterial added(nullptr, &scene, 1, material, nullptr);
  ASSERT_TRUE(added.Execute());
  EXPECT_TRUE(scene.materials.empty()) << "undoing the addition takes it out";
  EXPECT_EQ(added.GetOperation(), 0);
  ASSERT_TRUE(added.Execute());
  ASSERT_EQ(scene.materials.size(), 1u);
  EXPECT_EQ(scene.materials.begin()->second.get(), material) << "the same object comes back";
  EXPECT_EQ(scene.received, (std::vector<int>{11, 11}));

  KHistoryItemSceneMaterial removed(nullptr, &scene, scene.Detach(*material));
  removed.Release();
  EXPECT_EQ(removed.GetOperation(), 0);
  EXPECT_TRUE(scene.materials.empty());
  // Under the sanitizers a leak of the released material fails the test.
}

std::string SavedBytes(const KMaterial& material) {
  return RecordBytes([&](std::ostream& out, int& count) { return material.Save(out, count); });
}

TEST(KMaterial, AssignCopiesEverythingButTheName) {
  SpyObjectScene scene;
  KHistory history;
  KMaterial source(&history, &scene, 1, "source");
  source.Parameters.Transparency = 40;
  source.Parameters.TextureId = 0x800003;
  source.Parameters.ReservedValue = 9.0f;
  source.Parameters.SpecularColor = KColor(0x0F0E0D);
  KMaterial target(&history, &scene, 2, "target");
  target.BeginChange();
  target.Assign(source);
  EXPECT_EQ(target.Parameters.Name, "target");
  // With the source's name and id, the record is the source's to the byte.
  target.Parameters.Name = source.Parameters.Name;
  target.Id = source.Id;
  EXPECT_EQ(Hex(SavedBytes(target)), Hex(SavedBytes(source)));
  EXPECT_EQ(target.ParametersSnapshot.Transparency, 100) << "the snapshot is untouched";
  EXPECT_TRUE(scene.received.empty());
  EXPECT_EQ(history.GetUndoCount(), 0u);
}

// A material of values that differ from the defaults and from each other,
// and its record written field by field as the document lays it out.
struct MaterialFixture {
  MaterialFixture() : material(nullptr, nullptr, 0xC00005, "Red") {
    KMaterialParameters& p = material.Parameters;
    p.FillColor = KColor(0x112233);
    p.LinesColor = KColor(0x445566);
    p.SurfaceLines = true;
    p.ShakingLines = false;
    p.DoubleSided = true;
    p.Shading = 2;
    p.ReservedFlag = true;
    p.ReservedValue = 0.5f;
    p.SelfIllumination = 0.25f;
    p.SpecularEnabled = true;
    p.Shininess = 40.0f;
    p.FillShader = 3;
    p.LinesMaxRange = 0.125f;
    p.CartoonShaderLineColor = KColor(0x778899);
    p.CartoonShaderLineThickness = 2.5f;
    p.CartoonShaderLevels = 7;
    p.LinesThickness = 1.5f;
    p.SurfacePoints = true;
    p.PointsSize = 4.0f;
    p.PointsColor = KColor(0xAABBCC);
    p.Transparency = 60;
    p.Blending = 1;
    p.TextureId = 0x800002;
    p.SpecularColor = KColor(0xDDEEFF);
  }

  // The record up to field 25 (the id), as the older records end.
  static RecordWriter Fields1To25(bool specular = true) {
    RecordWriter w;
    w.U32(0x112233).U32(0x445566).Bool(true).Bool(false).Bool(true).I32(2);
    w.Bool(true).F32(0.5f).F32(0.25f).Bool(specular).F32(40.0f).I32(3).F32(0.125f);
    w.U32(0x778899).F32(2.5f).U32(7).F32(1.5f).Bool(true).F32(4.0f).U32(0xAABBCC);
    w.U32(60).I32(1).I32(0x800002).Text("Red").I32(0xC00005);
    return w;
  }
  static std::string Record() { return Fields1To25().U32(0xDDEEFF).Bytes(); }

  KMaterial material;
};

TEST(KMaterial, TheRecordHoldsTheFieldsInTheDocumentsOrder) {
  MaterialFixture fixture;
  const std::string saved = SavedBytes(fixture.material);
  EXPECT_EQ(Hex(saved), Hex(MaterialFixture::Record()));
  EXPECT_EQ(saved.size(), 86u + 3u);

  // Read into a material of other values, every field comes back.
  KMaterial loaded(nullptr, nullptr, 0, "");
  std::istringstream in(saved);
  ASSERT_TRUE(loaded.Load(in, static_cast<int>(saved.size())));
  EXPECT_EQ(loaded.Id, 0xC00005u);
  EXPECT_EQ(Hex(SavedBytes(loaded)), Hex(saved));
  EXPECT_EQ(loaded.Parameters.FillColor.a, 1.0f);
}

TEST(KMaterial, AFailedWriteNamesItsField) {
  MaterialFixture fixture;
  ExpectWriteFailuresNameTheirFields(
      [&](std::ostream& out, int& count) { return fixture.material.Save(out, count); },
      {4, 4, 1, 1, 1, 4, 1, 4, 4, 1, 4, 4, 4, 4, 4, 4, 4, 1, 4, 4, 4, 4, 4, 7, 4, 4}, "KMaterial");
}

// Older records end after the id; a later one may hold more than the 26
// fields. The name ends at its first zero byte, and only the byte 1 reads
// as true.
TEST(KMaterial, RecordsOfOtherLengthsLoadWhatTheyHold) {
  const std::string withZero = [] {
    RecordWriter w = MaterialFixture::Fields1To25();
    std::string bytes = w.Bytes();
    bytes[bytes.size() - 4 - 2] = '\0';  // "Red" becomes "R"
    bytes[2 * 4] = 2;                    // SurfaceLines: not 1, so false
    return bytes + std::string("\x01\x02\x03\x00", 4);
  }();
  const struct Case {
    const char* what;
    std::string bytes;
    std::string name;
    int specular;  // the specular colour after the load
    bool surfaceLines;
  } cases[] = {
      {"ends after the id", MaterialFixture::Fields1To25().Bytes(), "Red", 0xFFFFFF, true},
      {"ends after the id, specular off", MaterialFixture::Fields1To25(false).Bytes(), "Red",
       0x000000, true},
      {"three bytes after the id", MaterialFixture::Fields1To25().Raw("abc").Bytes(), "Red",
       0xFFFFFF, true},
      {"specular off with the colour", MaterialFixture::Fields1To25(false).U32(0x123456).Bytes(),
       "Red", 0x123456, true},
      {"longer than the fields", MaterialFixture::Record() + "later fields", "Red", 0xDDEEFF, true},
      {"a zero in the name, a true byte of 2", withZero, "R", 0x030201, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KMaterial material(nullptr, nullptr, 0, "");
    const std::string next = "NEXT";
    std::istringstream in(c.bytes + next);
    ASSERT_TRUE(material.Load(in, static_cast<int>(c.bytes.size())));
    EXPECT_EQ(material.Parameters.Name, c.name);
    EXPECT_EQ(material.Parameters.SpecularColor.ToRGB(), c.specular);
    EXPECT_EQ(material.Parameters.SurfaceLines, c.surfaceLines);
    EXPECT_EQ(material.Parameters.Transparency, 60);
    EXPECT_EQ(material.Id, 0xC00005u);
    EXPECT_EQ(static_cast<std::size_t>(in.tellg()), c.bytes.size()) << "the rest is skipped";
  }
}

// The field that a record's size or the stream cuts is refused with its
// number, and nothing past the record's size is read; a record cut within
// its optional colour loads without it.
TEST(KMaterial, ARecordCutAtAnyByteFailsAtTheFieldItCuts) {
  LogCapture log;
  const std::string record = MaterialFixture::Record();
  const int sizes[] = {4, 4, 1, 1, 1, 4, 1, 4, 4, 1, 4, 4, 4,
                       4, 4, 4, 4, 1, 4, 4, 4, 4, 4, 7, 4, 4};
  auto fieldAt = [&](std::size_t cut) {
    std::size_t end = 0;
    for (int n = 1; n <= 26; ++n)
      if ((end += static_cast<std::size_t>(sizes[n - 1])) > cut) return n;
    return 0;
  };
  ASSERT_EQ(fieldAt(record.size() - 1), 26);
  for (std::size_t cut = 0; cut < record.size(); ++cut) {
    SCOPED_TRACE(cut);
    const bool loads = cut >= record.size() - 4;
    const std::string message =
        "KMaterial Error during loading file (" + std::to_string(fieldAt(cut)) + ")";

    // The size cuts the record; what follows is the next chunk.
    log.Clear();
    KMaterial bySize(nullptr, nullptr, 0, "");
    std::istringstream whole(record);
    EXPECT_EQ(bySize.Load(whole, static_cast<int>(cut)), loads);
    EXPECT_LE(static_cast<std::size_t>(whole.tellg()), cut);
    if (!loads) EXPECT_EQ(log.Lines(), std::vector<std::string>{message});

    // The stream ends early under a record of its full size.
    log.Clear();
    KMaterial byStream(nullptr, nullptr, 0, "");
    std::istringstream cutStream(record.substr(0, cut));
    EXPECT_FALSE(byStream.Load(cutStream, static_cast<int>(record.size())));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{message});
  }
}

// A name length that the bytes left cannot hold is refused before anything
// is allocated for it, whatever the record's size claims.
TEST(KMaterial, ANameBeyondTheBytesLeftIsRefusedBeforeAllocating) {
  LogCapture log;
  std::string record = MaterialFixture::Record();
  const std::size_t nameLength = 74;  // after the 23 fields before the name
  ASSERT_EQ(record.substr(nameLength, 7), std::string("\3\0\0\0Red", 7));
  for (int claimed : {static_cast<int>(record.size()), INT32_MAX}) {
    SCOPED_TRACE(claimed);
    log.Clear();
    record.replace(nameLength, 4, std::string("\xF0\xFF\xFF\x7F", 4));
    KMaterial material(nullptr, nullptr, 0, "kept");
    bool loaded = true;
    const std::size_t largest = imagefixtures::LargestAllocation([&] {
      std::istringstream in(record);
      loaded = material.Load(in, claimed);
    });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"KMaterial Error during loading file (24)"});
    EXPECT_EQ(material.Parameters.Name, "kept");
    if (largest != SIZE_MAX) EXPECT_LT(largest, 4096u);
  }
}

}  // namespace
