// Writes the program's icon for the desktop's icon theme: for each size n
// given after the folder, <folder>/<n>x<n>/apps/ombrisk3d.png and the
// document type's <folder>/<n>x<n>/mimetypes/application-x-ombrisk3d.png.
//   ombrisk3d-icons <folder> <size>...
#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "ui/controls/kpicturedrawings.h"

namespace {

bool Write(const QImage& picture, const QString& folder, const QString& name) {
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "ombrisk3d-icons: cannot make %s\n", qPrintable(folder));
    return false;
  }
  // Written whole or not at all: the build never keeps half a picture.
  QSaveFile file(folder + "/" + name);
  if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
    std::fprintf(stderr, "ombrisk3d-icons: cannot write %s/%s\n", qPrintable(folder),
                 qPrintable(name));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: ombrisk3d-icons <folder> <size>...\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "ombrisk3d-icons: %s is no icon size\n", argv[i]);
      return 2;
    }
    const QImage icon = KPictureDrawings::ProgramIcon(size);
    const QString folder = root + QString("/%1x%1/").arg(size);
    if (!Write(icon, folder + "apps", "ombrisk3d.png") ||
        !Write(icon, folder + "mimetypes", "application-x-ombrisk3d.png")) {
      return 1;
    }
  }
  return 0;
}
