#include "platform/kglsharedcontext.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <map>

namespace {

// The context and its surface, a child of the application object: they go
// with it, while the window system they were made on is still there.
class Holder : public QObject {
 public:
  explicit Holder(QObject* application) : QObject(application) {}
  ~Holder() override {
    if (context_ != nullptr && QOpenGLContext::currentContext() == context_) {
      context_->doneCurrent();
    }
    delete context_;
    delete surface_;
  }

  bool Make() {
    surface_ = new QOffscreenSurface;
    surface_->create();
    context_ = new QOpenGLContext;
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (shared != nullptr) {
      context_->setShareContext(shared);
    }
    return surface_->isValid() && context_->create() && shared != nullptr &&
           QOpenGLContext::areSharing(context_, shared);
  }

  QOpenGLContext* Context() const { return context_; }
  QOffscreenSurface* Surface() const { return surface_; }
  // The font lists by their pixel height: a screen of another scale
  // needs the font at another size.
  std::map<int, KGLBitmapFont::Lists> fontLists;

 private:
  QOffscreenSurface* surface_ = nullptr;
  QOpenGLContext* context_ = nullptr;
};

Holder* holder = nullptr;
bool failed = false;

}  // namespace

QOpenGLContext* KGLSharedContext::Existing() {
  return holder != nullptr ? holder->Context() : nullptr;
}

KGLBitmapFont::Lists KGLSharedContext::FontLists(int pixelHeight,
                                                 KGLBitmapFont::Lists (*build)(int)) {
  if (holder == nullptr) {
    return {};
  }
  KGLBitmapFont::Lists& lists = holder->fontLists[pixelHeight];
  if (lists.bitmaps == 0) {
    lists = build(pixelHeight);
  }
  return lists;
}

QOpenGLContext* KGLSharedContext::MakeCurrent() {
  if (holder == nullptr) {
    if (failed || QCoreApplication::instance() == nullptr) {
      return nullptr;
    }
    auto* made = new Holder(QCoreApplication::instance());
    if (!made->Make()) {
      delete made;
      failed = true;
      return nullptr;
    }
    holder = made;
    QObject::connect(made, &QObject::destroyed, [] { holder = nullptr; });
  }
  QOpenGLContext* context = holder->Context();
  if (QOpenGLContext::currentContext() != context && !context->makeCurrent(holder->Surface())) {
    return nullptr;
  }
  return context;
}
