// What the door benchmarks share to act as the BBS and the caller: node folders, ptys, child
// programs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dalwick::harness {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

/// Names the program in the messages of Fail; main sets it first.
void SetProgramName(std::string name);

/// Prints "<program>: <what>" on stderr and ends the benchmark with status 1.
[[noreturn]] void Fail(const std::string& what);

/// Where the built programs are: DALWICK_BIN_DIR, else beside this bench.
fs::path BinDir();

/// Writes `bytes` to `path` as they are, or fails.
void WriteFile(const fs::path& path, std::string_view bytes);

/// A node folder of its own, removed at the end.
struct TempDir {
  fs::path path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

/// A pty of 80 x 25: the master is the caller's end; the slave is held open
/// the way a BBS holds its port, and the door opens it by path.
struct Pty {
  int master = -1;
  int slave = -1;
  std::string slavePath;
  Pty();
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
};

/// A TCP connection on the loopback, as a BBS accepts it: `accepted` is the
/// socket the BBS hands the door, `caller` the caller's end (TCP_NODELAY, as
/// a telnet client sets it). Both close with the pair (an end closed sooner
/// is set to -1).
struct TcpPair {
  int accepted = -1;
  int caller = -1;
  TcpPair();
  ~TcpPair();
  TcpPair(const TcpPair&) = delete;
  TcpPair& operator=(const TcpPair&) = delete;
};

/// Starts `argv` in `cwd` with `env`, in a session of its own, with /dev/null
/// on 0, 1 and 2 except for the descriptors put on the given numbers.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const fs::path& cwd, const std::vector<std::pair<int, int>>& fds);

/// The exit status, or nullopt (after killing it) when it has not ended in `limit`.
std::optional<int> WaitExit(pid_t pid, milliseconds limit);

/// Writes all of `bytes` to `fd`, or fails.
void WriteAll(int fd, std::string_view bytes);

/// Reads what arrives on `fd` for `length`; returns the byte count.
std::size_t Drain(int fd, milliseconds length);

/// Reads from `fd` until `text` has come (true) or `limit` passes (false),
/// also draining `other` (the sysop's terminal) when it is open and counting
/// its bytes in `otherBytes`.
bool ReadUntil(int fd, std::string_view text, milliseconds limit, int other = -1,
               std::size_t* otherBytes = nullptr);

/// Waits for the door to end after its farewell (which waits a second),
/// draining `fd` meanwhile; fails unless it ends with exit code 0.
void AwaitDoorEnd(pid_t door, int fd);

/// The 31 lines of the DOOR.SYS Linux BBS software writes for John Smith on
/// COM1: with an hour left.
std::vector<std::string> LinuxBbsDoorSysLines();

/// Those lines as the file holds them: each ended by a bare LF.
std::string LinuxBbsDoorSys();

/// The BBS's side of a visit: that DOOR.SYS and DALWICK.CFG.
void WriteNode(const fs::path& dir);

/// DALWICK.DAT with one flag, John Smith's, offering `filePath` as `description`.
void WriteOneFlag(const fs::path& dir, std::string_view filePath, std::string_view description);

/// The kernel's accounting of a process (all its threads) at one moment:
/// run time, timeslices and context switches (a voluntary one is a sleep,
/// so their count is the process's wakeups).
struct Usage {
  long long runNs = 0;
  long long timeslices = 0;
  long long voluntary = 0;
  long long involuntary = 0;
  Clock::time_point at;
};
Usage Measure(pid_t pid);

/// The median of `values`.
double Median(std::vector<double> values);

/// The value `fraction` (0.99 for p99) of the way up the sorted `values`.
double Percentile(std::vector<double> values, double fraction);

}  // namespace dalwick::harness
