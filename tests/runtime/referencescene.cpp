// Publishes, in data mode, the scene that ReferenceEncoderTest.hx writes
// with the runtime's reference encoder (referencescene.h), so that the two
// streams can be compared byte for byte:
//   runtime_reference_scene <data file> <texture image file>
// The texture's image goes to the second file, for the encoder to carry
// the same bytes.
#include "referencescene.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "publish/kscenepublisher.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: runtime_reference_scene <data file> <texture image file>\n");
    return 2;
  }
  PublishScene s;
  KSceneHeaderValues header;
  std::vector<std::uint8_t> png;
  referencescene::Build(s, header, png);
  KScenePublisher publisher;
  if (!publisher.PublishSceneMovie(s.scene, CameraView(), header, argv[1], false)) {
    std::fprintf(stderr, "publishing failed: %s\n", publisher.GetProblem().Text().c_str());
    return 1;
  }
  std::ofstream image(argv[2], std::ios::binary);
  image.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return image ? 0 : 1;
}
