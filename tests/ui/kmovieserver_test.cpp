/*
 * Tests a small HTTP server that gives out one page, one movie file and the files of a player
 * folder, and refuses the other targets asked for here. The fixture lays those files out in a
 * temporary folder, beside others that must stay out of reach. Requests go as raw bytes over a
 * real socket, so malformed and unfinished ones can be sent too, and an answer is whatever arrived
 * by the time the connection ended.
 */
#include "ui/preview/kmovieserver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTimer>
#include <filesystem>
#include <fstream>

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Sends `request` to the server and gives all it answered before it closed.
QByteArray Fetch(quint16 port, const QByteArray& request) {
  QTcpSocket socket;
  QByteArray answer;
  QEventLoop loop;
  QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
  // The end of an answer is told by the server closing the connection, not by a Content-Length; a
  // connection held open would cost the full five seconds below.
  QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
  // A refused connection gives an error and no disconnect, so without this line a request made
  // after the server's end would wait for the timer.
  QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  socket.connectToHost(QHostAddress::LocalHost, port);
  loop.exec();
  answer += socket.readAll();
  return answer;
}

QByteArray Get(quint16 port, const QByteArray& target) {
  return Fetch(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

QByteArray Body(const QByteArray& answer) { return answer.mid(answer.indexOf("\r\n\r\n") + 4); }

class KMovieServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("kmovieserver_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    WriteFile(dir_ / "player" / "ruffle.js", "player script");
    WriteFile(dir_ / "player" / "core.wasm", "wasm bytes");
    // The nested file and the secret do exist, so a 404 for them shows a refusal and not merely a
    // missing file.
    WriteFile(dir_ / "player" / "sub" / "inner.js", "inner");
    WriteFile(dir_ / "secret.txt", "secret");
    WriteFile(dir_ / "movie" / "ombrisk3d.swf", std::string("FWS\x0b", 4) + "movie");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

TEST_F(KMovieServerTest, AnswersOnlyThePageTheMovieAndThePlayersFiles) {
  KMovieServer server(dir_ / "player", dir_ / "movie" / "ombrisk3d.swf", "<html>page</html>");
  ASSERT_TRUE(server.Listen());
  EXPECT_EQ(server.Url("/"), QString("http://127.0.0.1:%1/").arg(server.Port()));
  const quint16 port = server.Port();

  struct Case {
    QByteArray target;
    QByteArray status;
    QByteArray body;
    QByteArray type;
  };
  // A query is ignored: /movie.swf?serial=2 gives the same nine bytes as /movie.swf. Among the
  // refused targets are climbs out of the player's folder, plain and percent-encoded, real files
  // named by their place on disk, and a full URL.
  const Case cases[] = {
      {"/", "200", "<html>page</html>", "text/html; charset=utf-8"},
      {"/movie.swf", "200", QByteArray("FWS\x0bmovie", 9), "application/x-shockwave-flash"},
      {"/movie.swf?serial=2", "200", QByteArray("FWS\x0bmovie", 9),
       "application/x-shockwave-flash"},
      {"/ruffle/ruffle.js", "200", "player script", "text/javascript"},
      {"/ruffle/core.wasm", "200", "wasm bytes", "application/wasm"},
      {"/ruffle/sub/inner.js", "404", "", ""},
      {"/ruffle/sub", "404", "", ""},
      {"/ruffle/../secret.txt", "404", "", ""},
      {"/ruffle/..%2fsecret.txt", "404", "", ""},
      {"/ruffle/%2e%2e/secret.txt", "404", "", ""},
      {"/ruffle/", "404", "", ""},
      {"/../secret.txt", "404", "", ""},
      {"/secret.txt", "404", "", ""},
      {"/movie/ombrisk3d.swf", "404", "", ""},
      {"/ombrisk3d.html", "404", "", ""},
      {"//etc/passwd", "404", "", ""},
      {"http://127.0.0.1/movie.swf", "404", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.toStdString());
    const QByteArray answer = Get(port, c.target);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 " + c.status + " ")) << answer.left(40).toStdString();
    if (c.status == "200") {
      EXPECT_EQ(Body(answer), c.body);
      // The line end is part of the match, so a type with something added after it fails.
      EXPECT_NE(answer.indexOf("Content-Type: " + c.type + "\r\n"), -1);
    } else {
      EXPECT_TRUE(Body(answer).isEmpty());
    }
  }
  EXPECT_TRUE(Fetch(port, "POST / HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 405 "));
  EXPECT_TRUE(Fetch(port, "GET /\r\n\r\n").startsWith("HTTP/1.1 400 "));
  const QByteArray head = Fetch(port, "HEAD /movie.swf HTTP/1.1\r\n\r\n");
  EXPECT_TRUE(head.startsWith("HTTP/1.1 200 "));
  EXPECT_TRUE(Body(head).isEmpty());
  // A head that never ends is cut off.
  EXPECT_TRUE(Fetch(port, "GET /" + QByteArray(9000, 'a')).startsWith("HTTP/1.1 431 "));
}

TEST_F(KMovieServerTest, ListensOnLoopbackOnlyAndEndsWithItsOwner) {
  // Kept outside the block so that the port can be tried again once the server is gone.
  quint16 port = 0;
  {
    KMovieServer server(dir_ / "player", dir_ / "movie" / "ombrisk3d.swf", "page");
    ASSERT_TRUE(server.Listen());
    port = server.Port();
    EXPECT_NE(port, 0);
    EXPECT_TRUE(Get(port, "/").startsWith("HTTP/1.1 200 "));
    // The machine's other addresses do not reach it.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
      if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol) continue;
      QTcpSocket socket;
      socket.connectToHost(address, port);
      // Refused at once or silent for two seconds both count as out of reach.
      EXPECT_FALSE(socket.waitForConnected(2000)) << address.toString().toStdString();
    }
  }
  EXPECT_TRUE(Get(port, "/").isEmpty());
  EXPECT_TRUE(KMovieServer::HasPlayer(dir_ / "player"));
  EXPECT_FALSE(KMovieServer::HasPlayer(dir_ / "movie"));
  EXPECT_FALSE(KMovieServer::HasPlayer(""));
}

TEST_F(KMovieServerTest, AMovieRemovedOrUnreadableIsNotFound) {
  KMovieServer server(dir_ / "player", dir_ / "movie" / "ombrisk3d.swf", "page");
  ASSERT_TRUE(server.Listen());
  // The movie goes after Listen, so the server has to find out at the request that it is no longer
  // there.
  std::filesystem::remove(dir_ / "movie" / "ombrisk3d.swf");
  EXPECT_TRUE(Get(server.Port(), "/movie.swf").startsWith("HTTP/1.1 404 "));
  // A folder under the movie's name exists but cannot be read as a file, and must give the same
  // 404.
  std::filesystem::create_directory(dir_ / "movie" / "ombrisk3d.swf");
  EXPECT_TRUE(Get(server.Port(), "/movie.swf").startsWith("HTTP/1.1 404 "));
}

}  // namespace
