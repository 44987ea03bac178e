#pragma once

// A step run in a child process under a real limit of the process's memory
// (setrlimit of RLIMIT_AS or RLIMIT_DATA): the limit is what the child holds
// when it starts the step and `room` more, so that the step meets the same
// limit whatever the machine. What the step said comes back as text (a
// file in the temporary folder): the child's heap is not the parent's.
//
// A step that runs out of memory for real cannot run under AddressSanitizer,
// whose allocator ends the process instead of throwing std::bad_alloc: the
// steps of the test programs are refused before they take the room (the
// limit and its size named all the same), and memory that really runs out
// is met by the release program in the journeys.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace limitedchild {

// The limits a test puts on a child, with the field of /proc/self/status
// that counts each one's use and the words the program names it by.
struct Limit {
  int resource;
  const char* used;
  const char* words;   // "its address space limit ("
  const char* option;  // ", ulimit -v)"
};
inline constexpr Limit AddressSpace{RLIMIT_AS, "VmSize:", "its address space limit (",
                                    ", ulimit -v)"};
inline constexpr Limit DataSize{RLIMIT_DATA, "VmData:", "its data size limit (", ", ulimit -d)"};

inline std::int64_t StatusBytes(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field))) * 1024;
  return -1;
}

// Sets the limit (as far as the process may go, too) to what the process
// holds now and `room` more; the limit set, -1 when it could not be.
inline std::int64_t Lower(const Limit& limit, std::int64_t room) {
  rlimit value{};
  value.rlim_cur = value.rlim_max = static_cast<rlim_t>(StatusBytes(limit.used) + room);
  return ::setrlimit(limit.resource, &value) == 0 ? static_cast<std::int64_t>(value.rlim_cur) : -1;
}

struct Result {
  int status = -1;          // the step's exit code; 100 + the signal that ended it
  std::int64_t limit = -1;  // the limit the child had
  std::string said;         // what the step wrote through `say`
};

// Runs step(say) in a child under the limit; say(text) keeps the text.
inline Result Run(const Limit& limit, std::int64_t room,
                  const std::function<int(const std::function<void(const std::string&)>&)>& step) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("ombrisk-limited-" + std::to_string(::getpid()) + ".txt");
  std::filesystem::remove(file);
  Result result;
  result.limit = StatusBytes(limit.used) + room;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const std::int64_t set = Lower(limit, room);
    if (set < 0) ::_exit(90);
    const int status = step([&](const std::string& text) {
      std::ofstream(file, std::ios::binary) << std::to_string(set) << "\n" << text;
    });
    ::_exit(status);
  }
  int waited = 0;
  ::waitpid(pid, &waited, 0);
  result.status = WIFEXITED(waited) ? WEXITSTATUS(waited) : 100 + WTERMSIG(waited);
  std::ifstream in(file, std::ios::binary);
  std::string first;
  if (std::getline(in, first)) {
    result.limit = std::stoll(first);
    result.said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(file);
  return result;
}

}  // namespace limitedchild
