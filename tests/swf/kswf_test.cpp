/*
 * Loads whole movie files from memory, saves them and checks the bytes, the log and the files left
 * in the test folder. A movie is an eight-byte header with signature, version and total length,
 * then a body with the frame rectangle, rate and count followed by tag records; the body is
 * compressed in the CWS form and plain in the FWS form. Compressed files are compared by their
 * inflated bodies, since the same body can be packed in different ways. Saving goes through a
 * temporary file, so a failed save has to leave the folder and an older file as they were.
 */
#include "swf/kswf.h"

#include <zlib.h>

#include "swf/kswftagdefinebinarydata.h"
#include "swf/kswftagsetbackgroundcolor.h"
#include "swftestsupport.h"

namespace {

using swftest::Bytes;
using swftest::FwsMovie;
using swftest::MovieBody;
using swftest::Record;

class MovieTest : public swftest::SwfTest {
 protected:
  bool Load(KSWF& movie, const Bytes& bytes) {
    return movie.LoadFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  }
};

// The uncompressed body of a movie file (after the eight-byte header).
Bytes PlainBody(const Bytes& file) {
  Bytes body(file.begin() + 8, file.end());
  if (file[0] == 'C') {
    // The length is stored low byte first and counts the header plus the inflated body, so the
    // buffer below takes length - 8 bytes. The top byte is widened before the shift because an int
    // shifted by 24 could run into its sign bit.
    std::uint32_t length = file[4] | file[5] << 8 | file[6] << 16 | std::uint32_t(file[7]) << 24;
    Bytes out(length - 8);
    uLongf size = out.size();
    EXPECT_EQ(uncompress(out.data(), &size, body.data(), body.size()), Z_OK);
    out.resize(size);
    return out;
  }
  return body;
}

// declaredLength goes into the header as given and need not match the body, which lets the failure
// cases lie about the size.
Bytes CwsMovie(const Bytes& body, std::uint32_t declaredLength) {
  Bytes packed(compressBound(body.size()));
  uLongf size = packed.size();
  compress(packed.data(), &size, body.data(), body.size());
  packed.resize(size);
  Bytes out = {'C', 'W', 'S', 10};
  swftest::PutU32(out, declaredLength);
  swftest::Append(out, packed);
  return out;
}

TEST_F(MovieTest, FixturesRoundTripByteForByte) {
  for (const char* name : {"shapes.swf", "store.swf"}) {
    SCOPED_TRACE(name);
    Bytes file = swftest::Fixture(name);
    ASSERT_GT(file.size(), 1000u);
    KSWF movie;
    ASSERT_TRUE(Load(movie, file));
    EXPECT_EQ(movie.IsCompressed(), file[0] == 'C');
    EXPECT_EQ(movie.GetVersion(), file[3]);
    Bytes body;
    ASSERT_TRUE(movie.BuildBody(body));
    EXPECT_EQ(body, PlainBody(file));

    // Saved in both forms, the file reloads to the same body; saving twice
    // gives the same bytes.
    for (bool compressed : {true, false}) {
      movie.SetCompressed(compressed);
      std::string path = Path(compressed ? "c.swf" : "f.swf");
      ASSERT_TRUE(movie.SaveToFile(path));
      Bytes saved = swftest::ReadFile(path);
      EXPECT_EQ(saved[0], compressed ? 'C' : 'F');
      EXPECT_EQ(PlainBody(saved), PlainBody(file));
      // Version and length, bytes 3 to 7, are the same in both forms because the length describes
      // the uncompressed movie.
      EXPECT_EQ(Bytes(saved.begin() + 3, saved.begin() + 8),
                Bytes(file.begin() + 3, file.begin() + 8));
      ASSERT_TRUE(movie.SaveToFile(path));
      EXPECT_EQ(swftest::ReadFile(path), saved);
    }
    EXPECT_EQ(Files().size(), 2u);  // no temporary files left behind
  }
  EXPECT_EQ(Log(), std::vector<std::string>());
}

TEST_F(MovieTest, LoadFailuresGiveTheirMessageAndSaveNothing) {
  Bytes endTag = Record(0, {});
  Bytes good = FwsMovie(MovieBody(endTag));
  Bytes wrongLength = good;
  wrongLength[4]++;
  Bytes truncated = FwsMovie(MovieBody(Record(2, Bytes(10, 0xAA))));
  truncated.resize(truncated.size() - 1);
  // The length is corrected after the cut, so the load gets past the length check and fails on the
  // tag that lacks its last byte. One byte is enough as the movie is shorter than 256 bytes.
  truncated[4] = static_cast<std::uint8_t>(truncated.size());
  Bytes cwsShort = CwsMovie(MovieBody(endTag), 12);  // inflates to more than it says
  Bytes cwsLong = CwsMovie(MovieBody(endTag), 100);  // to less

  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<std::string> log;
  };
  // Length 5 is less than the header, where length - 8 would wrap round; MaxInflatedSize + 9
  // leaves a body one byte over the limit once the header is taken off. The header word 0x003F
  // marks a long form, but only two of its four length bytes follow. In the last row the top five
  // bits of 0xF8 give a bit count of 31, so the four fields need 124 bits that are not there.
  const Case cases[] = {
      {"7-byte block", Bytes{'F', 'W', 'S', 10, 7, 0, 0}, {}},
      {"bad signature", Bytes{'G', 'W', 'S', 10, 8, 0, 0, 0, 0}, {"Unknown file format"}},
      {"CWS with 8 bytes", Bytes{'C', 'W', 'S', 10, 8, 0, 0, 0}, {"Cannot create 0 size RAW data"}},
      {"CWS length 5",
       Bytes{'C', 'W', 'S', 10, 5, 0, 0, 0, 0x78, 0x9C},
       {"File data uncompress error"}},
      {"CWS length 0xFFFFFFFF",
       Bytes{'C', 'W', 'S', 10, 0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x9C},
       {"File data uncompress error"}},
      {"CWS over 64 MiB",
       CwsMovie(MovieBody(endTag), KSWF::MaxInflatedSize + 9),
       {"File data uncompress error"}},
      {"CWS garbage",
       Bytes{'C', 'W', 'S', 10, 20, 0, 0, 0, 1, 2, 3, 4},
       {"File data uncompress error"}},
      {"CWS inflating to more", cwsShort, {"File data uncompress error"}},
      {"CWS inflating to less", cwsLong, {"File data uncompress error (wrong size)"}},
      {"FWS length mismatch", wrongLength, {"File data read error"}},
      {"FWS huge length",
       Bytes{'F', 'W', 'S', 10, 0xFF, 0xFF, 0xFF, 0xFF, 0},
       {"File data read error"}},
      {"truncated last tag", truncated, {"TAG create error"}},
      {"truncated long header",
       FwsMovie(MovieBody(Bytes{0x3F, 0x00, 1, 2})),
       {"Get TAG size error"}},
      {"truncated header word", FwsMovie(MovieBody(Bytes{0x00})), {"Get TAG name error"}},
      {"no frame rate", FwsMovie(Bytes{0x00, 0x18}), {"Frame reate data error"}},
      {"no frame count", FwsMovie(Bytes{0x00, 0x00, 0x18, 0x01}), {"Frame count data error"}},
      {"no rect", FwsMovie(Bytes{0xF8}), {"Rect data error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearLog();
    KSWF movie;
    EXPECT_FALSE(Load(movie, c.bytes));
    EXPECT_FALSE(movie.IsLoaded());
    EXPECT_EQ(Log(), c.log);
    EXPECT_FALSE(movie.SaveToFile(Path("out.swf")));
    EXPECT_TRUE(Files().empty());
  }
  KSWF movie;
  EXPECT_TRUE(Load(movie, good));
}

TEST_F(MovieTest, TagsOutsideTheFactoryComeBackAsTheyWere) {
  // Unknown codes in both header forms, a long form with a short length,
  // and tags after the End tag.
  Bytes records = Record(69, {1, 0, 0, 0});
  // The last argument asks for the long header form although three bytes would fit the short one;
  // a save has to keep the form that was read.
  swftest::Append(records, Record(86, {1, 0, 0}, true));
  swftest::Append(records, Record(1, {}));
  swftest::Append(records, Record(0, {}));
  swftest::Append(records, Record(777, Bytes(200, 0x5A)));
  Bytes file = FwsMovie(MovieBody(records), 13);
  KSWF movie;
  ASSERT_TRUE(Load(movie, file));
  ASSERT_EQ(movie.GetTags().size(), 5u);
  EXPECT_EQ(movie.GetTags()[4]->GetCode(), 777);
  EXPECT_EQ(movie.GetFrameRate(), 0x1800);
  EXPECT_EQ(movie.GetFrameCount(), 1);
  movie.SetCompressed(false);
  ASSERT_TRUE(movie.SaveToFile(Path("a.swf")));
  EXPECT_EQ(swftest::ReadFile(Path("a.swf")), file);
}

TEST_F(MovieTest, PublishSetters) {
  Bytes records = Record(9, {1, 2, 3});
  Bytes binary = {1, 0, 0, 0, 0, 0};
  // 6 + 57 is 63 bytes, the smallest body that needs the long header, as 0x3F in the short length
  // field is the mark for it. The new data makes the body 16 bytes, so the header must shrink too.
  binary.resize(6 + 57, 0x33);
  swftest::Append(records, Record(87, binary));
  Bytes other = {2, 0, 0, 0, 0, 0, 9};
  swftest::Append(records, Record(87, other));
  swftest::Append(records, Record(0, {}));
  KSWF movie;
  ASSERT_TRUE(Load(movie, FwsMovie(MovieBody(records))));

  movie.SetRect(640, 480);
  // Pixels become twips, 20 to a pixel: 640 gives 12800 and 480 gives 9600. 12800 needs 14 bits
  // and a sign bit, hence 15.
  EXPECT_EQ(movie.GetFrameSize().xmax, 12800);
  EXPECT_EQ(movie.GetFrameSize().ymax, 9600);
  EXPECT_EQ(movie.GetFrameSize().nbits, 15);
  EXPECT_EQ(KSWF::GetBitCount(0), 1u);
  EXPECT_EQ(KSWF::GetBitCount(1), 2u);
  EXPECT_EQ(KSWF::GetBitCount(12800), 15u);
  movie.SetFrameRate(30);
  EXPECT_EQ(movie.GetFrameRate(), 0x1E00);
  movie.SetBackgroundColor(0x10, 0x20, 0x30);
  const Bytes scene = {'s', 'c', 'e', 'n', 'e', 1, 2, 3, 4, 5};
  movie.SetBinaryData(1, static_cast<std::uint32_t>(scene.size()), scene.data());
  movie.SetBinaryData(99, 3, scene.data());  // no tag has it: nothing changes

  Bytes body;
  ASSERT_TRUE(movie.BuildBody(body));
  // RECT of 9 bytes, rate, count; then the colour and the new data in the
  // short form (16-byte body), the other binary tag as it was.
  Bytes expected = {0x78, 0x00, 0x05, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x4B, 0x00, 0x1E, 0x01, 0x00};
  Bytes tags = Record(9, {0x10, 0x20, 0x30});
  Bytes data = {1, 0, 0, 0, 0, 0};
  swftest::Append(data, scene);
  swftest::Append(tags, Record(87, data));
  swftest::Append(tags, Record(87, other));
  swftest::Append(tags, Record(0, {}));
  // The tags start at 13: the rectangle takes 5 + 4 * 15 = 65 bits, rounded up to 9 bytes, and
  // rate and count take 2 each.
  EXPECT_EQ(Bytes(body.begin() + 13, body.end()), tags);
  EXPECT_EQ(body.size(), expected.size() + tags.size());
  KSWFRAWData rect;
  ASSERT_TRUE(rect.Create(9));
  ASSERT_TRUE(rect.WriteBytes(9, body.data()));
  rect.Rewind();
  KSWFRect back;
  ASSERT_TRUE(rect.ReadRect(back));
  EXPECT_EQ(back.xmax, 12800);
  EXPECT_EQ(back.ymax, 9600);
  EXPECT_EQ(body[9], 0x00);
  EXPECT_EQ(body[10], 0x1E);
}

TEST_F(MovieTest, CompressedSaveOfAnIncompressibleBody) {
  Bytes noise(4000);
  std::uint32_t seed = 12345;
  for (std::uint8_t& b : noise) {
    // A fixed seed gives the same noise on each run; the byte comes from bits 16 to 23, as the low
    // bits of such a generator repeat after short periods.
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 16);
  }
  Bytes data = {1, 0, 0, 0, 0, 0};
  swftest::Append(data, noise);
  Bytes records = Record(87, data);
  swftest::Append(records, Record(0, {}));
  Bytes body = MovieBody(records);
  KSWF movie;
  ASSERT_TRUE(Load(movie, CwsMovie(body, static_cast<std::uint32_t>(body.size() + 8))));
  ASSERT_TRUE(movie.SaveToFile(Path("noise.swf")));
  Bytes saved = swftest::ReadFile(Path("noise.swf"));
  // Deflate makes noise slightly larger, so a save buffer no bigger than the body would be too
  // small.
  EXPECT_GT(saved.size(), body.size() + 8);  // larger than the body itself
  EXPECT_EQ(PlainBody(saved), body);
}

TEST_F(MovieTest, TruncationSweepOverTheFixtures) {
  // Every cut of each fixture's body, declared with its cut length, loads
  // only where the cut falls between two tags.
  SetLogFolder(
      (dir_ / "no such folder").string());  // thousands of failures: keep them out of the log
  for (const char* name : {"shapes.swf", "store.swf"}) {
    SCOPED_TRACE(name);
    Bytes body = PlainBody(swftest::Fixture(name));
    KSWF whole;
    Bytes file = FwsMovie(body);
    ASSERT_TRUE(Load(whole, file));
    size_t loaded = 0;
    for (size_t n = 8; n < file.size(); n++) {
      Bytes cut(file.begin(), file.begin() + static_cast<long>(n));
      cut[4] = static_cast<std::uint8_t>(n);
      cut[5] = static_cast<std::uint8_t>(n >> 8);
      // Only two length bytes are filled in, so the sweep counts right only for fixtures under
      // 65536 bytes uncompressed.
      cut[6] = 0;
      cut[7] = 0;
      KSWF movie;
      if (Load(movie, cut)) {
        loaded++;
        Bytes again;
        ASSERT_TRUE(movie.BuildBody(again));
        EXPECT_EQ(again, Bytes(cut.begin() + 8, cut.end()));
      }
    }
    // The cut right after the header fields, then one after each tag but the
    // last.
    EXPECT_EQ(loaded, whole.GetTags().size());
  }
}

// A tag whose preparation fails, to break a save half way.
class KFailingTag : public KSWFTag {
 public:
  bool PrepareRawData() override { return false; }
};

TEST_F(MovieTest, FailedSaveLeavesNoFileAndKeepsAnOldOne) {
  KSWF movie;
  ASSERT_TRUE(Load(movie, swftest::Fixture("store.swf")));
  std::string path = Path("kept.swf");
  ASSERT_TRUE(movie.SaveToFile(path));
  Bytes before = swftest::ReadFile(path);
  // Added after the good save, so that kept.swf already exists and its old bytes can be compared.
  movie.GetTags().push_back(std::make_unique<KFailingTag>());
  ClearLog();
  EXPECT_FALSE(movie.SaveToFile(path));
  EXPECT_FALSE(movie.SaveToFile(Path("new.swf")));
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"Prepare file data error", "Prepare file data error"}));
  EXPECT_EQ(Files(), std::vector<std::string>{"kept.swf"});
  EXPECT_EQ(swftest::ReadFile(path), before);

  ClearLog();
  // Without the failing tag the movie can be saved again, so the missing folder is the only reason
  // left for the next failure.
  movie.GetTags().pop_back();
  EXPECT_FALSE(movie.SaveToFile(Path("missing/folder.swf")));
  // The reason goes to the log before the movie's own line.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "KAtomicFile::Open making the temporary file '" +
                           Path("missing/folder.swf") + "': No such file or directory",
                       "Open file to save error [" + Path("missing/folder.swf") + "]"}));
}

}  // namespace
