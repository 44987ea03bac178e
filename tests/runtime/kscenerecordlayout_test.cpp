// The description of the record kinds (publish/kscenerecordcodes.h) is the
// layout the writers follow: a stream walked by it, record by record, must
// end exactly at its end record, whether the publisher's writer or the
// geometry oracle's encoder wrote it.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "koraclerecordencoder.h"
#include "publish/kscenerecordcodes.h"
#include "referencescene.h"

namespace {

constexpr std::size_t HeaderBytes = 31;

// A stream walked by the field types of the description.
class LayoutWalk {
 public:
  explicit LayoutWalk(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  // Walks the records from `at`; false with the reason in error() at the
  // first record the description does not account for.
  bool Records(std::size_t at, bool untilEnd) {
    at_ = at;
    while (at_ < bytes_.size()) {
      const std::size_t start = at_;
      unsigned code = 0;
      if (!Take(2, &code)) return Fail(start, "a cut code");
      const KSceneRecordKind* kind = FindSceneRecordKind(code);
      if (kind == nullptr) return Fail(start, "code " + std::to_string(code) + " is not described");
      codes_.insert(code);
      if (!Body(*kind)) return Fail(start, std::string("the body of ") + kind->name);
      if (code == RecordEnd) {
        if (at_ != bytes_.size()) return Fail(at_, "bytes after the end record");
        return true;
      }
    }
    return untilEnd ? Fail(at_, "no end record") : true;
  }

  const std::set<unsigned>& codes() const { return codes_; }
  const std::string& error() const { return error_; }

 private:
  bool Fail(std::size_t at, const std::string& why) {
    error_ = why + " at byte " + std::to_string(at);
    return false;
  }

  // Takes n bytes; the little-endian value of up to 4 of them into value.
  bool Take(std::size_t n, unsigned* value = nullptr) {
    if (n > bytes_.size() - at_) return false;
    if (value != nullptr) {
      *value = 0;
      for (std::size_t i = 0; i < n && i < 4; ++i) *value |= unsigned{bytes_[at_ + i]} << (8 * i);
    }
    at_ += n;
    return true;
  }

  bool Field(std::string_view type) {
    unsigned n = 0;
    if (type == "u8") return Take(1);
    if (type == "u16") return Take(2);
    if (type == "u32" || type == "f32" || type == "color") return Take(4);
    if (type == "rgb") return Take(3);
    if (type == "f32x3" || type == "u16x6") return Take(12);
    if (type == "track") return Take(4, &n) && Take(std::size_t{n} * 54);
    if (type == "bytes32") return Take(4, &n) && Take(n);
    if (type == "text16") return Take(2, &n) && Take(n);
    if (type == "elements") return Take(2, &n) && Take(std::size_t{n} * 16);
    if (type == "mesh") {
      unsigned vertices = 0;
      unsigned faces = 0;
      unsigned uv = 0;
      if (!Take(4, &vertices) || !Take(std::size_t{vertices} * 12) || !Take(4, &faces) ||
          !Take(1, &uv))
        return false;
      const std::size_t face = (vertices > 0xFFFF ? 12 : 6) + 1 + (uv != 0 ? 24 : 0);
      return Take(std::size_t{faces} * face);
    }
    if (type == "contours") {
      unsigned contours = 0;
      if (!Take(2, &contours)) return false;
      for (unsigned c = 0; c < contours; ++c) {
        unsigned points = 0;
        if (!Take(2, &points)) return false;
        for (unsigned p = 0; p < points; ++p) {
          unsigned tag = 0;
          if (!Take(1, &tag) || !Take((tag & 1) != 0 ? 2 : 8)) return false;
        }
      }
      return true;
    }
    ADD_FAILURE() << "no field type " << type;
    return false;
  }

  bool Body(const KSceneRecordKind& kind) {
    std::string_view fields = kind.fields;
    while (!fields.empty()) {
      const std::size_t end = fields.find(", ");
      const std::string_view field = fields.substr(0, end);
      if (!Field(field.substr(0, field.find(' ')))) return false;
      fields = end == std::string_view::npos ? std::string_view() : fields.substr(end + 2);
    }
    return true;
  }

  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
  std::set<unsigned> codes_;
  std::string error_;
};

// The publisher's stream of the reference scene, started from the main
// camera and from a static view: together they hold every described code.
TEST(KSceneRecordLayout, ThePublishedStreamFollowsTheDescription) {
  PublishScene s;
  KSceneHeaderValues header;
  std::vector<std::uint8_t> png;
  referencescene::Build(s, header, png);
  std::set<unsigned> seen;
  KProjectionInfo staticView;
  staticView.ProjectionKind = KProjectionInfo::KindPerspective;
  for (const KProjectionInfo& start : {CameraView(), staticView}) {
    const Written w = WriteScene(s.scene, false, start, header);
    ASSERT_TRUE(w.ok) << w.error;
    LayoutWalk walk(w.bytes);
    ASSERT_TRUE(walk.Records(HeaderBytes, true)) << walk.error();
    seen.insert(walk.codes().begin(), walk.codes().end());
  }
  for (const KSceneRecordKind& kind : SceneRecordKinds)
    EXPECT_EQ(seen.count(kind.code), 1u) << kind.name << " was not written";
}

// The geometry oracle's encoder writes the resource records by the same
// description, for every creator of the reference scene.
TEST(KSceneRecordLayout, TheOracleEncoderFollowsTheDescription) {
  PublishScene s;
  KSceneHeaderValues header;
  std::vector<std::uint8_t> png;
  referencescene::Build(s, header, png);
  int encoded = 0;
  for (unsigned id = 101; id <= 118; ++id) {
    KGeometryResource* resource = s.scene.GetGeometryResource(id);
    ASSERT_NE(resource, nullptr);
    KOracleRecordEncoder encoder;
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(encoder.Encode(*resource, out)) << id << ": " << encoder.GetError();
    LayoutWalk walk(out);
    EXPECT_TRUE(walk.Records(0, false)) << id << ": " << walk.error();
    ++encoded;
  }
  EXPECT_EQ(encoded, 18);
}

// A writer that leaves a field out is caught: the walk runs off the end.
TEST(KSceneRecordLayout, AFieldLeftOutIsCaught) {
  std::vector<std::uint8_t> stream(HeaderBytes, 0);
  Bytes records;
  records.u16(RecordResource).u32(7).u16(RecordBox).u16(RecordEnd);  // the box's size left out
  stream.insert(stream.end(), records.v.begin(), records.v.end());
  LayoutWalk walk(stream);
  EXPECT_FALSE(walk.Records(HeaderBytes, true));
  EXPECT_NE(walk.error().find("the body of Box"), std::string::npos) << walk.error();
}

}  // namespace
