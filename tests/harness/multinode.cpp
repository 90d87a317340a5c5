// Many nodes at once: the BBS's side (node folders, one shared door folder and
// users file) and the callers' side (one thread per node playing the caller
// and running rz), then the checks of what the nodes left behind.
#include "tests/harness/multinode.h"

#include "tests/harness/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

namespace dalwick::harness {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Runs one session per node at the same time and reports time, CPU use and a list of problems.
// Site first writes all the input files and remembers what it wrote; the runs then start their
// programs, wait for them all, and compare the files left behind with that memory. RunDoorsAtOnce
// puts a door on each line and has a thread per node play the caller through Visit.
// RunBarePairsAtOnce sends the same files with plain sz and rz, with no door between. Site's
// folders vanish when it goes out of scope, so the checks must come before the return.
constexpr std::size_t kSysRecord = 128;
// Also the stride of the users file: node n's record starts at (n - 1) * 400, so node 3's is at
// 800.
constexpr std::size_t kUserRecord = 400;
constexpr milliseconds kPromptLimit(60000);
constexpr milliseconds kTransferLimit(300000);

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Reports failure to the caller where the harness's WriteFile would end the program.
bool Store(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void PutText(std::string& record, std::size_t at, std::size_t width, std::string_view text) {
  // Cuts long text and pads short text with spaces to exactly `width`, so the replace never
  // changes the record's length or moves later fields. "City 03" in 24 columns gets 17 spaces.
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  record.replace(at, width, field);
}

void PutInt16(std::string& record, std::size_t at, int value) {
  // Low byte first: 540 is 0x021C and is stored as 1C 02.
  record[at] = static_cast<char>(value & 0xff);
  record[at + 1] = static_cast<char>((value >> 8) & 0xff);
}

std::string TwoDigits(int n) {
  char text[16];
  // Two digits are a minimum, not a limit: 3 gives "03", 100 gives "100".
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

std::string FirstName(int node) {
  return "Caller" + TwoDigits(node);
}
std::string FullName(int node) {
  return FirstName(node) + " Node" + TwoDigits(node);
}

bool Send(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a line the door has closed into an error return. The default
    // SIGPIPE would end the whole benchmark, where false becomes one node's problem.
    const ssize_t put = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

double ChildrenCpuSeconds() {
  rusage usage{};
  // Counts only children that have ended and been waited for, so the second reading must come
  // after the last WaitExit. It covers the whole process, so two runs at the same time would mix
  // their figures.
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::vector<std::string> PassedEnvironment() {
  // The door gets this short list and not the benchmark's whole environment. The sanitizer options
  // are passed on only when set, so a door built with a sanitizer obeys them.
  std::vector<std::string> env{
      "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

// The folders of one run: the door's folder, a folder per node and per caller.
class Site {
 public:
  explicit Site(const MultiNodeOptions& options) : options_(options) {
    // mkdtemp writes the final name into this array, so it cannot be a string literal. On failure
    // root_ stays empty, which makes Build return false and the destructor remove nothing.
    char pattern[] = "/tmp/dalwick-nodes-XXXXXX";
    if (mkdtemp(pattern) != nullptr) root_ = pattern;
  }
  ~Site() {
    std::error_code error;
    if (!root_.empty()) fs::remove_all(root_, error);
  }
  Site(const Site&) = delete;
  Site& operator=(const Site&) = delete;

  fs::path Door() const { return root_ / "door"; }
  fs::path Node(int n) const { return root_ / ("node" + std::to_string(n)); }
  fs::path Caller(int n) const { return root_ / ("caller" + std::to_string(n)); }
  fs::path File(int n) const { return root_ / "files" / ("FILE" + TwoDigits(n) + ".BIN"); }
  fs::path Users() const { return root_ / "USERS.PCB"; }
  // Nodes count from 1 and the vector from 0; valid only for nodes Build has already made.
  const std::string& Content(int n) const { return contents_[static_cast<std::size_t>(n - 1)]; }
  const std::string& UsersBefore() const { return usersBefore_; }

  // Every file of every node, as a PCBoard BBS leaves them for its doors.
  bool Build() {
    if (root_.empty()) return false;
    std::error_code error;
    // Errors in making folders are not looked at here; a missing folder shows when Store cannot
    // write into it.
    fs::create_directories(Door(), error);
    fs::create_directories(root_ / "files", error);
    // A fixed seed gives the same bytes in every run, and the one generator runs on through all
    // nodes, so each file gets its own stretch of the sequence.
    std::mt19937 random(2026);
    std::string flags, users;
    for (int n = 1; n <= options_.nodes; ++n) {
      fs::create_directories(Node(n), error);
      fs::create_directories(Caller(n), error);
      std::string content(options_.fileBytes, '\0');
      for (char& c : content) c = static_cast<char>(random());
      contents_.push_back(content);
      if (!Store(File(n), content)) return false;
      flags += std::string(79, '-') + "\r\n" + FullName(n) +
               "\r\nFlag Was Created On: 12-24-2026 At: 09:00:00.\r\n" + File(n).string() +
               "\r\nYour File, Node " + std::to_string(n) + "\r\n";
      if (!Store(Node(n) / "PCBOARD.SYS", SysRecord(n))) return false;
      users += UserRecord(n);
    }
    // Kept as the reference that the users file is compared with after the doors have ended.
    usersBefore_ = users;
    std::string dat;
    for (int line = 1; line <= 90; ++line) {
      dat += line == 29 ? Users().string() : line == 90 ? "-1" : "0";
      dat += "\r\n";
    }
    return Store(Door() / "DALWICK.DAT", flags) && Store(Users(), users) &&
           Store(Door() / "PCBOARD.DAT", dat) &&
           Store(Door() / "DALWICK.CFG", (root_ / "node%PCBNODE%" / "PCBOARD.SYS").string() +
                                             "\r\nNodes BBS\r\nSam\r\nSysop\r\n");
  }

 private:
  static std::string SysRecord(int n) {
    std::string r(kSysRecord, ' ');
    for (std::size_t at : {0, 2, 4, 6, 9}) r.replace(at, 2, at == 0 ? "-1" : " 0");
    r[11] = 'Y';
    PutText(r, 13, 5, "38400");
    PutText(r, 18, 5, "38400");
    PutInt16(r, 23, n);
    PutText(r, 25, 15, FirstName(n));
    PutText(r, 40, 12, "SECRET");
    PutInt16(r, 52, 9 * 60);
    PutInt16(r, 54, 5);
    PutText(r, 56, 5, "09:00");
    PutInt16(r, 61, 60);
    PutInt16(r, 63, 1024);
    // The check after the run looks for this name at offset 84 again, so the two must change
    // together.
    PutText(r, 84, 25, FullName(n));
    PutInt16(r, 109, 60);
    // A single byte holds the node number here, while offset 23 has two bytes for it.
    r[111] = static_cast<char>(n);
    r[125] = '1';
    return r;
  }
  static std::string UserRecord(int n) {
    std::string r(kUserRecord, ' ');
    PutText(r, 0, 25, FullName(n));
    PutText(r, 25, 24, "City " + TwoDigits(n));
    PutText(r, 87, 6, "261223");
    r[107] = 20;
    // Differs per node, 13 for node 3, so that no two records are alike in this field.
    PutInt16(r, 108, 10 + n);
    r[110] = 23;
    PutInt16(r, 183, 0);
    PutText(r, 185, 6, "271231");
    return r;
  }

  MultiNodeOptions options_;
  fs::path root_;
  // Build fills this and usersBefore_ before any caller thread starts, and nothing changes them
  // later, so the threads read the Site without a lock.
  std::vector<std::string> contents_;
  std::string usersBefore_;
};

// One caller's visit: Enter, "Y", Zmodem, rz, then "Q". Empty when it went
// as it should, else what went wrong.
std::string Visit(const Site& site, int n, int line) {
  // Each key is sent only after the prompt it answers has been seen. ReadUntil throws away what it
  // reads, so every wait must name a text that comes after the last key.
  if (!ReadUntil(line, "Press (ENTER) to Continue", kPromptLimit)) return "no greeting";
  if (!Send(line, "\r") || !ReadUntil(line, "<Y/n>: ", kPromptLimit)) return "no flag question";
  if (!Send(line, "Y") || !ReadUntil(line, "To Proceed With Download: ", kPromptLimit))
    return "no menu";
  if (!Send(line, "3") || !ReadUntil(line, "Press (ENTER) to Continue", kPromptLimit))
    return "no transfer announcement";
  // The last wait is over before this Enter goes out, so nothing here reads the line once the door
  // may start sending, and rz gets the transfer from its first byte.
  if (!Send(line, "\r")) return "line lost before the transfer";
  // rz runs in the caller's own folder, where the file check later looks. Its stderr stays on
  // /dev/null, so messages cannot mix with the protocol on the line.
  const pid_t receiver =
      Spawn({"rz", "-q"}, {"PATH=/usr/bin:/bin"}, site.Caller(n), {{line, 0}, {line, 1}});
  if (WaitExit(receiver, kTransferLimit) != 0) return "rz failed";
  if (!ReadUntil(line, "To Proceed With Download: ", kPromptLimit))
    return "no menu after the transfer";
  if (!Send(line, "Q")) return "line lost at the menu";
  return "";
}

}  // namespace

MultiNodeResult RunDoorsAtOnce(const MultiNodeOptions& options) {
  MultiNodeResult result;
  Site site(options);
  if (!site.Build()) {
    result.problems.push_back("cannot build the node folders");
    return result;
  }
  std::mutex problemsLock;
  // The caller threads share result.problems, so each addition is made under the lock.
  auto problem = [&](std::string what) {
    std::lock_guard<std::mutex> hold(problemsLock);
    result.problems.push_back(std::move(what));
  };

  const double cpuBefore = ChildrenCpuSeconds();
  const auto start = Clock::now();
  const fs::file_time_type startedAt = fs::file_time_type::clock::now() - std::chrono::seconds(1);
  std::vector<std::thread> callers;
  for (int n = 1; n <= options.nodes; ++n) {
    // `n` is captured by value because the loop goes on changing it. The rest is by reference,
    // which holds because all threads are joined before those objects go away.
    callers.emplace_back([&, n] {
      int pair[2];
      // Close-on-exec matters here because other threads start doors at the same moment; a door
      // that inherited this pair would keep the line open after its own door had ended.
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        problem("node " + std::to_string(n) + ": socketpair");
        return;
      }
      std::vector<std::string> env = PassedEnvironment();
      // The number must match the place Spawn puts the door's end of the pair, 3.
      env.push_back("DALWICK_LINE=fd:3");
      env.push_back("PCBNODE=" + std::to_string(n));
      env.push_back("PCBDAT=" + (site.Door() / "PCBOARD.DAT").string());
      const pid_t door = Spawn({(options.binDir / "dalwick").string(), "DALWICK.CFG"}, env,
                               site.Door(), {{pair[1], 3}});
      // The door has its own copy now. If this one stayed open, the caller's end would never see
      // the line close when the door exits.
      close(pair[1]);
      const std::string went = Visit(site, n, pair[0]);
      if (!went.empty()) problem("node " + std::to_string(n) + ": " + went);
      // The farewell waits a second; the door ends after it.
      std::thread drain([fd = pair[0]] { Drain(fd, milliseconds(20000)); });
      const std::optional<int> status = WaitExit(door, kPromptLimit);
      // Wakes the drain thread, whose read then returns 0, so the join need not last the full 20
      // seconds. The close must follow the join: a closed number could be reused by another thread
      // while the drain still reads it.
      shutdown(pair[0], SHUT_RDWR);
      drain.join();
      close(pair[0]);
      if (status != 0) {
        problem("node " + std::to_string(n) + ": door exit " +
                (status ? std::to_string(*status) : std::string("none (killed)")));
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  result.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.cpuSeconds = ChildrenCpuSeconds() - cpuBefore;

  // Every file arrived whole.
  for (int n = 1; n <= options.nodes; ++n) {
    const fs::path got = site.Caller(n) / site.File(n).filename();
    // A file that never arrived reads as empty and so differs as well.
    if (ReadAll(got) != site.Content(n)) problem("node " + std::to_string(n) + ": file differs");
  }
  // One whole line per node in the shared log, none torn or doubled.
  const std::string log = ReadAll(site.Door() / "DALWICK.LOG");
  std::set<int> logged;
  std::size_t lines = 0;
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = log.find("\r\n", at);
    if (end == std::string::npos) {
      problem("DALWICK.LOG ends in a torn line");
      break;
    }
    const std::string line = log.substr(at, end - at);
    ++lines;
    bool known = false;
    for (int n = 1; n <= options.nodes && !known; ++n) {
      const std::string head = FullName(n) + " Downloaded " + site.File(n).string() + " On ";
      if (line.rfind(head, 0) == 0 && line.back() == '.') {
        // insert gives false for a node already seen, so a second line for the same node stays
        // unknown and is reported.
        known = logged.insert(n).second;
      }
    }
    if (!known) problem("DALWICK.LOG line not one of a node's: " + line);
    at = end + 2;
  }
  // Both counts are needed: with 4 nodes, one logged twice and one not at all still makes 4 lines,
  // but only 3 nodes in the set.
  if (lines != static_cast<std::size_t>(options.nodes) || logged.size() != lines) {
    problem("DALWICK.LOG holds " + std::to_string(lines) + " lines for " +
            std::to_string(logged.size()) + " nodes");
  }
  if (fs::exists(site.Door() / "TOLVANE.ERR")) {
    problem("TOLVANE.ERR written: " + ReadAll(site.Door() / "TOLVANE.ERR"));
  }
  // Every node rewrote its users-file record in place with the values its
  // session held, which the visit left as the BBS wrote them: a record
  // written at another's offset, torn or cut shows as a difference, since
  // each record carries its own name, city and call count.
  const std::string users = ReadAll(site.Users());
  if (users.size() != site.UsersBefore().size()) problem("the users file changed its size");
  // Records are compared only when the sizes agree, since otherwise the offsets could lie past the
  // end of the file.
  for (int n = 1; n <= options.nodes && users.size() == site.UsersBefore().size(); ++n) {
    const std::size_t at = static_cast<std::size_t>(n - 1) * kUserRecord;
    if (users.compare(at, kUserRecord, site.UsersBefore(), at, kUserRecord) != 0) {
      problem("users record " + std::to_string(n) + " differs after the write-back");
    }
  }
  std::error_code error;
  if (fs::last_write_time(site.Users(), error) < startedAt)
    problem("the users file was not written");
  for (int n = 1; n <= options.nodes; ++n) {
    const std::string sys = ReadAll(site.Node(n) / "PCBOARD.SYS");
    // The size is tested first, because compare throws if offset 84 is beyond the end of a short
    // file.
    if (sys.size() != kSysRecord || sys.compare(84, FullName(n).size(), FullName(n)) != 0) {
      problem("node " + std::to_string(n) + ": PCBOARD.SYS not written back whole");
    }
  }
  return result;
}

// Needs no threads: sz and rz talk to each other over the socket pair, and this function only
// starts them all and then waits.
MultiNodeResult RunBarePairsAtOnce(const MultiNodeOptions& options) {
  MultiNodeResult result;
  Site site(options);
  if (!site.Build()) {
    result.problems.push_back("cannot build the node folders");
    return result;
  }
  const double cpuBefore = ChildrenCpuSeconds();
  const auto start = Clock::now();
  std::vector<pid_t> children;
  for (int n = 1; n <= options.nodes; ++n) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
      result.problems.push_back("socketpair");
      // Pairs already started are still waited for below, and the nodes left out then show as
      // files that differ.
      break;
    }
    children.push_back(Spawn({"sz", "-q", "--", site.File(n).string()}, {"PATH=/usr/bin:/bin"},
                             site.Node(n), {{pair[1], 0}, {pair[1], 1}}));
    children.push_back(
        Spawn({"rz", "-q"}, {"PATH=/usr/bin:/bin"}, site.Caller(n), {{pair[0], 0}, {pair[0], 1}}));
    // Both ends must be closed here, so that when one program dies the other sees the line end and
    // does not wait on it.
    close(pair[0]);
    close(pair[1]);
  }
  for (pid_t child : children) {
    // The waits go in starting order, each with its own limit. A child that ended earlier is
    // collected at once, so the loop ends with the slowest one and the times below cover them all.
    if (WaitExit(child, kTransferLimit) != 0) result.problems.push_back("a bare sz or rz failed");
  }
  result.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.cpuSeconds = ChildrenCpuSeconds() - cpuBefore;
  for (int n = 1; n <= options.nodes; ++n) {
    if (ReadAll(site.Caller(n) / site.File(n).filename()) != site.Content(n)) {
      result.problems.push_back("bare pair " + std::to_string(n) + ": file differs");
    }
  }
  return result;
}

}  // namespace dalwick::harness
