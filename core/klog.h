#pragma once

#include <ctime>
#include <functional>
#include <string>

// The daily log: one time-stamped line a call, appended to
// "Ombrisk%04d%02d%02d.log" in the log's folder (the current directory
// unless set; the program sets its state folder). A line the log cannot
// write (a folder that cannot be written or made, a full disk) is said on
// standard error instead, "ombrisk3d: log: <text>"; the first such loss in
// a folder is said there before it, once, with where and why.
//
// The format is always a constant text; data goes in as arguments.
void WriteErrorLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The clock and the folder can be replaced (tests check exact lines and
// names). An empty folder means the current directory; an empty clock means
// the local time.
using KLogClock = std::function<std::tm()>;
void SetLogClock(KLogClock clock);
// makeError is the system's reason (errno) why the folder could not be
// made, 0 when it was: a line lost for want of the folder is said with that
// reason rather than as a missing file.
void SetLogFolder(const std::string& folder, int makeError = 0);
// No folder at all (not even the current directory): every line goes to
// standard error, the first after the reason. SetLogFolder
// gives the log a folder again.
void SetNoLogFolder(const std::string& why);

// The file name of the log for a given local date, "OmbriskYYYYMMDD.log".
std::string GetLogFileName(const std::tm& date);
