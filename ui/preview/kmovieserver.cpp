/*
 * Serves the preview page, the movie and the player's files over HTTP, one request to a
 * connection. Accept() hooks up each socket, Read() gathers bytes until the request head is
 * complete, Answer() picks the content, and Send() writes it and closes. What has been read so
 * far, and whether the socket has been answered, is kept as properties on the socket itself, so
 * connections share no request state. The list of player files is taken once in the constructor,
 * while file contents are read anew at each request.
 */
#include "ui/preview/kmovieserver.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <fstream>
#include <iterator>

#include "core/klog.h"

namespace {

// A request head larger than this is refused: the page's requests are short.
constexpr int MaxHeadBytes = 8192;

// Success is told by `ok`, not by the bytes: an empty file gives an empty result with `ok` true,
// and is served with length 0. It is cleared first so that each early return counts as a failure.
QByteArray ReadWholeFile(const std::filesystem::path& path, bool& ok) {
  std::error_code error;
  ok = false;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return {};
  ok = true;
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Matches the end of the name, with case: "ruffle.js.map" is JSON, not script. Browsers compile
// WebAssembly while it streams in only if it comes as application/wasm.
QByteArray ContentType(const std::string& name) {
  auto endsWith = [&](const char* suffix) {
    const std::string s(suffix);
    return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
  };
  if (endsWith(".js")) return "text/javascript";
  if (endsWith(".wasm")) return "application/wasm";
  if (endsWith(".map")) return "application/json";
  return "application/octet-stream";
}

}  // namespace

KMovieServer::KMovieServer(const std::filesystem::path& playerFolder,
                           const std::filesystem::path& movie, QByteArray page, QObject* parent)
    : QObject(parent), playerFolder_(playerFolder), movie_(movie), page_(std::move(page)) {
  // The files the player may ask for are those in its folder now, by name.
  std::error_code error;
  // A folder that cannot be opened leaves the set empty, so requests for player files then get
  // 404. A file added later is not served by this server either.
  for (const auto& entry : std::filesystem::directory_iterator(playerFolder_, error)) {
    if (entry.is_regular_file(error)) playerFiles_.insert(entry.path().filename().string());
  }
  connect(&server_, &QTcpServer::newConnection, this, &KMovieServer::Accept);
}

KMovieServer::~KMovieServer() { server_.close(); }

// The test for an empty folder matters: joined to an empty path, the name would be looked up in
// the current directory.
bool KMovieServer::HasPlayer(const std::filesystem::path& playerFolder) {
  std::error_code error;
  return !playerFolder.empty() &&
         std::filesystem::is_regular_file(playerFolder / "ruffle.js", error);
}

bool KMovieServer::Listen() {
  // Port 0 lets the system choose a free port, so Port() and Url() are of use only after this has
  // succeeded.
  if (!server_.listen(QHostAddress::LocalHost, 0)) {
    WriteErrorLog("KMovieServer::Listen %s", server_.errorString().toUtf8().constData());
    return false;
  }
  return true;
}

// The path follows the port directly, so it must begin with a slash.
QString KMovieServer::Url(const QString& path) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path);
}

void KMovieServer::Accept() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    // Connected before the address check, so that a socket aborted there is deleted too. The
    // deletion waits for the event loop, which keeps the pointer valid for the rest of this pass.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (!socket->peerAddress().isLoopback()) {
      socket->abort();
      continue;
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
    // Bytes that came before readyRead was connected may not be signalled again, so they are read
    // at once.
    if (socket->bytesAvailable() > 0) Read(socket);
  }
}

// Runs once for each batch of bytes. If "GET / HT" arrives first, it is stored on the socket, and
// the next batch is added to it before the blank line is looked for.
void KMovieServer::Read(QTcpSocket* socket) {
  if (socket->property("answered").toBool()) {
    socket->readAll();
    return;
  }
  QByteArray head = socket->property("head").toByteArray();
  head += socket->readAll();
  const qsizetype end = head.indexOf("\r\n\r\n");
  if (end < 0) {
    // An unfinished head of 8192 bytes still waits for more; one of 8193 is refused.
    if (head.size() > MaxHeadBytes) {
      socket->setProperty("answered", true);
      Send(socket, 431, "Request Header Fields Too Large", "text/plain", {}, false);
    } else {
      socket->setProperty("head", head);
    }
    return;
  }
  socket->setProperty("answered", true);
  // The blank line found above begins with a line end itself, so this search cannot fail.
  const QByteArray requestLine = head.left(head.indexOf("\r\n"));
  // Splitting keeps empty parts, so two spaces in a row make four parts and lead to 400.
  const QList<QByteArray> parts = requestLine.split(' ');
  if (parts.size() != 3 || !parts[2].startsWith("HTTP/")) {
    Send(socket, 400, "Bad Request", "text/plain", {}, false);
    return;
  }
  Answer(socket, parts[0], parts[1]);
}

void KMovieServer::Answer(QTcpSocket* socket, const QByteArray& method, const QByteArray& target) {
  const bool head = method == "HEAD";
  if (method != "GET" && !head) {
    Send(socket, 405, "Method Not Allowed", "text/plain", {}, false);
    return;
  }
  // The query (the player adds none, a cache breaker may) does not choose
  // the file.
  const qsizetype query = target.indexOf('?');
  const QByteArray path = query < 0 ? target : target.left(query);
  if (path == "/") {
    Send(socket, 200, "OK", "text/html; charset=utf-8", page_, !head);
    return;
  }
  std::filesystem::path file;
  QByteArray type;
  if (path == "/movie.swf") {
    file = movie_;
    type = "application/x-shockwave-flash";
  } else if (path.startsWith("/ruffle/")) {
    // A name taken as it stands, compared with the folder's own names: no
    // decoding, so no escape or separator can name another file.
    const std::string name = path.mid(8).toStdString();
    // The prefix is 8 characters, so "/ruffle/ruffle.js" leaves "ruffle.js". A name not in the set
    // leaves `file` empty, which ends in the 404 below.
    if (playerFiles_.count(name) != 0) {
      file = playerFolder_ / name;
      type = ContentType(name);
    }
  }
  bool read = false;
  const QByteArray body = file.empty() ? QByteArray() : ReadWholeFile(file, read);
  if (!read) {
    Send(socket, 404, "Not Found", "text/plain", {}, false);
    return;
  }
  Send(socket, 200, "OK", type, body, !head);
}

void KMovieServer::Send(QTcpSocket* socket, int status, const QByteArray& reason,
                        const QByteArray& type, const QByteArray& body, bool withBody) {
  QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n";
  answer += "Content-Type: " + type + "\r\n";
  // The length is that of the body even when the body is held back, as HEAD requires.
  answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  answer += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
  if (withBody) answer += body;
  socket->write(answer);
  // Qt sends what is still waiting to be written before it closes, so the answer is not cut off.
  socket->disconnectFromHost();
}
