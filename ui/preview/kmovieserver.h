#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <filesystem>
#include <set>
#include <string>

class QTcpSocket;

// The preview's own small HTTP server: on 127.0.0.1 at a free port it
// answers GET (and HEAD) for exactly three kinds of path and nothing else:
//   /                     the player's page (given)
//   /movie.swf            the movie file (read at each request)
//   /ruffle/<name>        a file lying directly in the player's folder
// Every other path, one with "..", "%2e" or a folder in it included, gets
// 404; other methods 405. A connection from outside the loopback address is
// closed unanswered. Each answer closes its connection. The server ends with
// its owner.
class KMovieServer : public QObject {
  Q_OBJECT
 public:
  KMovieServer(const std::filesystem::path& playerFolder, const std::filesystem::path& movie,
               QByteArray page, QObject* parent = nullptr);
  ~KMovieServer() override;

  // Starts listening; false (logged) when no port can be had.
  bool Listen();
  quint16 Port() const { return server_.serverPort(); }
  // The address of `path` on this server ("/" for the page).
  QString Url(const QString& path) const;

  // The player's folder holds its script (ruffle.js).
  static bool HasPlayer(const std::filesystem::path& playerFolder);

 private:
  void Accept();
  void Read(QTcpSocket* socket);
  void Answer(QTcpSocket* socket, const QByteArray& method, const QByteArray& target);
  static void Send(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& type,
                   const QByteArray& body, bool withBody);

  QTcpServer server_;
  std::filesystem::path playerFolder_;
  std::filesystem::path movie_;
  QByteArray page_;
  std::set<std::string> playerFiles_;
};
