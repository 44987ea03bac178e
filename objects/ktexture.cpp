#include "objects/ktexture.h"

#include <GL/gl.h>

#include <cstring>

#include "core/kmemory.h"
#include "objects/khistoryitemscenetexture.h"
#include "objects/kimage.h"
#include "objects/kobjectscene.h"
#include "objects/ktextureimage.h"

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

void KTexture::SetName(const std::string& name, bool commit) {
  SetParameter(&KTextureParameters::Name, name, commit, 0);
  MarkSceneModified();
}

void KTexture::SetAlwaysPublish(bool value, bool commit) {
  SetParameter(&KTextureParameters::AlwaysPublish, value, commit, 0);
  MarkSceneModified();
}

void KTexture::Upload() {
  glBindTexture(GL_TEXTURE_2D, Id);
  if (Uploaded) return;
  Uploaded = true;
  if (Parameters.ImageData == nullptr || Parameters.ImageSize <= 0) return;

  // Kept pictures are at most 2048 on a side; a larger or damaged one is
  // not decoded.
  KImage image;
  KTextureImage::DecodeStored(Parameters.ImageData.get(), static_cast<std::size_t>(Parameters.ImageSize),
                              image);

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
