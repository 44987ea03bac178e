#include "objects/ktexture.h"

#include <GL/gl.h>

#include <cstring>
#include <istream>
#include <ostream>
#include <utility>

#include "core/klog.h"
#include "core/kmemory.h"
#include "core/krecordreader.h"
#include "core/kstreamutils.h"
#include "history/khistory.h"
#include "objects/khistoryitemscenetexture.h"
#include "objects/kimage.h"
#include "objects/kobjectscene.h"
#include "objects/ktextureimage.h"

namespace {

std::string SavingMessage(int field) {
  return "KTexture Error during saving file (" + std::to_string(field) + ")";
}

// Reads size picture bytes into a new buffer; false (logged as
// memoryMessage or as the field) when they cannot be had. The caller has
// checked that the record holds them.
bool ReadPicture(KRecordReader& reader, std::int32_t size, KRecordMessage field,
                 const char* memoryMessage, KTextureImageBytes& bytes) {
  bytes = nullptr;
  if (size == 0) return true;
  std::shared_ptr<unsigned char[]> buffer;
  if (!TryAllocate([&] {
        buffer = std::make_shared_for_overwrite<unsigned char[]>(static_cast<std::size_t>(size));
      }))
    return reader.Fail(memoryMessage);
  if (!reader.ReadBytes(buffer.get(), static_cast<std::size_t>(size), field)) return false;
  bytes = std::move(buffer);
  return true;
}

}  // namespace

KTexture::KTexture(KObjectScene* scene, KHistory* history, const std::string& name, unsigned id)
    : History(history), Scene(scene), Id(id) {
  Parameters.Name = name;
}

KTexture::~KTexture() { DeleteGLTexture(); }

void KTexture::Notify(KObject* sender, int flags) {
  if (NotificationsSuspended || flags == 0 || Scene == nullptr || sender == Scene) return;
  Scene->Notify(this, flags);
}

std::unique_ptr<KHistoryItem> KTexture::MakeParametersItem(KHistoryAction* action,
                                                           const KTextureParameters& snapshot) {
  return MakeUniqueOrLog<KHistoryItemSceneTexture>(nullptr, action, Scene, 2, this, &snapshot);
}

void KTexture::MarkSceneModified() {
  if (Scene != nullptr) Scene->MarkModified();
}

void KTexture::ForgetSnapshotPicture() {
  // A change of the name or the flag never brings a picture back, so the
  // snapshot need not keep one alive.
  ParametersSnapshot.ImageFormat = 0;
  ParametersSnapshot.ImageSize = 0;
  ParametersSnapshot.ImageData = nullptr;
}

void KTexture::BeginChange() {
  KEditableParameters::BeginChange();
  ForgetSnapshotPicture();
}

void KTexture::SetName(const std::string& name, bool commit) {
  SetParameter(&KTextureParameters::Name, name, commit, 0);
  ForgetSnapshotPicture();
  MarkSceneModified();
}

void KTexture::SetAlwaysPublish(bool value, bool commit) {
  SetParameter(&KTextureParameters::AlwaysPublish, value, commit, 0);
  ForgetSnapshotPicture();
  MarkSceneModified();
}

void KTexture::StorePicture(int format, int size, KTextureImageBytes bytes) {
  Parameters.ImageFormat = format;
  Parameters.ImageSize = bytes != nullptr ? size : 0;
  Parameters.ImageData = std::move(bytes);
  Uploaded = false;
}

KTextureImageBytes KTexture::ConvertImageFile(const std::string& path, int& format, int& size,
                                              KFileProblem& problem, std::string& information) {
  format = 0;
  KTextureImage::Conversion conversion = KTextureImage::ConvertFile(path);
  if (conversion.Format == 0) {
    problem = conversion.Problem;
    return nullptr;
  }
  // The buffer of the conversion becomes the picture's, without a copy.
  std::shared_ptr<std::vector<unsigned char>> holder;
  if (!TryAllocate([&] {
        holder = std::make_shared<std::vector<unsigned char>>(std::move(conversion.Bytes));
      })) {
    problem = KFileProblem::OutOfMemory(KMemoryShortage::Now());
    return nullptr;
  }
  if (!conversion.Information.empty()) information = conversion.Information;
  format = conversion.Format;
  size = static_cast<int>(holder->size());
  return KTextureImageBytes(holder, holder->data());
}

std::string KTexture::LoadingErrorText(const std::string& path, const KFileProblem& problem) {
  return FileProblemText("Error during loading '" + path + "' image file", "", problem);
}

namespace {

// The steps that LoadImageFile and ReplaceImage share: the file as a kept
// picture, and the note of the outcome.
KTextureImageBytes ReadImageFile(const std::string& path, KFileProblem& problem,
                                 std::string& information, int& format, int& size) {
  problem = {};
  std::string note;
  KTextureImageBytes bytes = KTexture::ConvertImageFile(path, format, size, problem, note);
  if (bytes == nullptr) return nullptr;
  if (!note.empty()) information = "Information about '" + path + "' image file" + note;
  return bytes;
}

}  // namespace

bool KTexture::LoadImageFile(const std::string& path, KFileProblem& problem,
                             std::string& information) {
  int format = 0;
  int size = 0;
  KTextureImageBytes bytes = ReadImageFile(path, problem, information, format, size);
  if (bytes == nullptr) {
    WriteErrorLog("KTexture::LoadImageFile Error during loading '%s' image file: %s", path.c_str(),
                  problem.Text().c_str());
    return false;
  }
  StorePicture(format, size, std::move(bytes));
  return true;
}

bool KTexture::ReplaceImage(const std::string& path, KFileProblem& problem,
                            std::string& information) {
  // The step holds the picture as it is now; it is made first, so that a
  // replacement that cannot be undone does not happen.
  std::unique_ptr<KHistoryItem> step;
  KTextureImageBytes bytes;
  int format = 0;
  int size = 0;
  if (History != nullptr) {
    step = MakeUniqueOrLog<KHistoryItemSceneTexture>(nullptr, nullptr, Scene, 3, this, &Parameters);
    if (step == nullptr) problem = KFileProblem::OutOfMemory(KMemoryShortage::Now());
  }
  if (History == nullptr || step != nullptr)
    bytes = ReadImageFile(path, problem, information, format, size);
  if (bytes == nullptr) {
    WriteErrorLog("KTexture::ReplaceImage Error during loading '%s' image file: %s", path.c_str(),
                  problem.Text().c_str());
    return false;
  }
  if (step != nullptr) History->AddHistory(std::move(step));
  StorePicture(format, size, std::move(bytes));
  return true;
}

std::vector<unsigned char> KTexture::DrawToBitmap(unsigned width, unsigned height) const {
  const std::size_t size =
      Parameters.ImageData != nullptr && Parameters.ImageSize > 0 ? Parameters.ImageSize : 0;
  return KTextureImage::DrawPreview(Parameters.ImageData.get(), size, width, height);
}

bool KTexture::Save(std::ostream& out, int& count) const {
  const bool picture = Parameters.ImageData != nullptr && Parameters.ImageSize > 0;
  const int size = picture ? Parameters.ImageSize : 0;
  return KStreamUtils::SaveText(out, count, Parameters.Name, SavingMessage(1).c_str()) &&
         KStreamUtils::Save(out, count, static_cast<int>(Id), SavingMessage(2).c_str()) &&
         KStreamUtils::Save(out, count, static_cast<int>(Parameters.ImageFormat),
                            SavingMessage(3).c_str()) &&
         KStreamUtils::Save(out, count, size, SavingMessage(4).c_str()) &&
         KStreamUtils::Save(out, count, Parameters.ImageData.get(), size,
                            SavingMessage(5).c_str()) &&
         KStreamUtils::Save(out, count, Parameters.AlwaysPublish, SavingMessage(6).c_str());
}

bool KTexture::Load(std::istream& in, int size) {
  KRecordReader reader(in, size, "KTexture");
  std::int32_t id = 0;
  std::int32_t format = 0;
  std::int32_t imageSize = 0;
  if (!reader.ReadDocumentText(Parameters.Name, 1) || !reader.Read(id, 2) ||
      !reader.Read(format, 3) || !reader.Read(imageSize, 4))
    return false;
  Id = static_cast<unsigned>(id);
  if (!reader.Holds(imageSize)) return reader.Fail(5);
  KTextureImageBytes bytes;
  if (!ReadPicture(reader, imageSize, 5, "KTexture memory error", bytes)) return false;
  StorePicture(format, imageSize, std::move(bytes));
  // A record may end after the picture; the flag then stays.
  if (reader.Remaining() > 0 && !reader.Read(Parameters.AlwaysPublish, 6)) return false;
  return reader.SkipRest("KTexture Error during loading file (skip)");
}

bool KTexture::LoadParameters(std::istream& in, int /*size*/) {
  // The version-0 record: a 16-bit name length, no size of its own.
  KRecordReader reader(in, "KTexture::LoadParameters");
  std::int32_t id = 0;
  std::int32_t format = 0;
  std::int32_t imageSize = 0;
  if (!reader.ReadDocumentText16(Parameters.Name, 1, 2, "KTexture::LoadParameters memory error") ||
      !reader.Read(id, 3) || !reader.Read(format, 4) || !reader.Read(imageSize, 5))
    return false;
  Id = static_cast<unsigned>(id);
  if (!reader.Holds(imageSize)) return reader.Fail(6);
  KTextureImageBytes bytes;
  if (!ReadPicture(reader, imageSize, 6, "KTexture::LoadParameters memory error (2)", bytes))
    return false;
  StorePicture(format, imageSize, std::move(bytes));
  return true;
}

void KTexture::Upload() {
  glBindTexture(GL_TEXTURE_2D, Id);
  if (Uploaded) return;
  Uploaded = true;
  if (Parameters.ImageData == nullptr || Parameters.ImageSize <= 0) return;

  // Kept pictures are at most 2048 on a side; a larger or damaged one is
  // not decoded.
  KImage image;
  KTextureImage::DecodeStored(Parameters.ImageData.get(),
                              static_cast<std::size_t>(Parameters.ImageSize), image);

  // Sides above what the implementation takes are halved, taking every
  // second sample per halving. Without a context nothing can be asked; the
  // sides then stay.
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  unsigned width = image.Width();
  unsigned height = image.Height();
  unsigned xStep = 1;
  unsigned yStep = 1;
  if (maxSize > 0) {
    while (width > static_cast<unsigned>(maxSize)) {
      width /= 2;
      xStep *= 2;
    }
    while (height > static_cast<unsigned>(maxSize)) {
      height /= 2;
      yStep *= 2;
    }
  }

  Pixels.clear();
  if (image.Channels() == 3 || image.Channels() == 4) {
    const unsigned channels = image.Channels();
    HasAlpha = channels == 4;
    Pixels.assign(static_cast<std::size_t>(width) * height * channels, 0);
    for (unsigned j = 0; j < height; ++j) {
      for (unsigned i = 0; i < width; ++i) {
        const unsigned char* from =
            image.Pixels() + (static_cast<std::size_t>(j) * yStep * image.Width() +
                              static_cast<std::size_t>(i) * xStep) *
                                 channels;
        unsigned char* to = Pixels.data() + (static_cast<std::size_t>(j) * width + i) * channels;
        std::memcpy(to, from, channels);
      }
    }
    PixelsWidth = width;
    PixelsHeight = height;
    // The rows lie tight: an RGB row whose width is not a multiple of four
    // would otherwise be read with GL's default 4-byte row alignment, past
    // the end of the pixels and skewed.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, HasAlpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE,
                 Pixels.data());
    glPopClientAttrib();
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

bool KTexture::Bind() {
  Upload();
  return HasAlpha;
}

void KTexture::DeleteGLTexture() {
  if (!Uploaded) return;
  Uploaded = false;
  glBindTexture(GL_TEXTURE_2D, Id);
  const GLuint name = Id;
  glDeleteTextures(1, &name);
}
