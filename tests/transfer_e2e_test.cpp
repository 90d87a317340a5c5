// Transfers through the built door and dszlrz with lrzsz on the caller's side:
// every protocol back at the menu on every line kind, files that must not be
// sent (and a file swapped after the offer), a hang-up or a signal during the
// transfer, a driver that cannot start or stops (the caller's receiver
// cancelled, the caller told), a file the caller's receiver kept, a lost last
// answer on a socket, and a delivery log on a full disk.
#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <memory>
#include <sstream>
#include <thread>
#include <tuple>

#include "tests/door_end_to_end.h"

namespace dalwick::testing {
namespace {

// The processes whose command line holds `text` (a test folder's own path).
std::vector<pid_t> ProcessesNaming(const std::string& text) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0 || pid == getpid()) continue;
    std::string cmdline = ReadFile(fs::path("/proc") / entry->d_name / "cmdline");
    std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
    if (cmdline.find(text) != std::string::npos) found.push_back(pid);
  }
  closedir(proc);
  return found;
}

// Waits until no process names `text`; false if one is still there after `limit`.
bool NoProcessNaming(const std::string& text, milliseconds limit = seconds(3)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ProcessesNaming(text).empty()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

// A pty the door opens by path as a serial device, a socketpair, and a pty
// as the door's standard input and output and controlling terminal.
enum class LineKind { kPty, kSocket, kStdioPty };

void StartOn(DoorVisit& visit, LineKind kind) {
  if (kind == LineKind::kPty) visit.StartOnPty();
  if (kind == LineKind::kSocket) visit.StartOnSocket();
  if (kind == LineKind::kStdioPty) visit.StartOnControllingPty();
}

const char* NameOf(LineKind kind) {
  if (kind == LineKind::kPty) return "pty";
  if (kind == LineKind::kSocket) return "socket";
  return "stdio_pty";
}

// Flags John Smith's file as `path`.
void FlagPath(DoorVisit& visit, const std::string& path) {
  WriteFile(visit.dir_ / "DALWICK.DAT",
            common::FormatCallerFlag({std::string(79, '-'), "John Smith",
                                      "Flag Was Created On: 12-01-1993 At: 10:00:00.", path,
                                      "Your Key"}));
}

// Ten visits at once for a protocol on a line kind, each taking a 2 MB file:
// every one back at the menu, its file identical, its delivery logged.
class EveryTransferComesBack : public ::testing::TestWithParam<std::tuple<LineKind, const char*>> {
};

TEST_P(EveryTransferComesBack, TenTimesWithTwoMegabytes) {
  constexpr int kRuns = 10;
  const auto [kind, key] = GetParam();
  std::vector<std::unique_ptr<DoorVisit>> visits;
  std::vector<std::thread> callers;
  for (int i = 0; i < kRuns; ++i) {
    visits.push_back(std::make_unique<DoorVisit>(2 * 1024 * 1024));
    StartOn(*visits.back(), kind);
  }
  for (auto& visit : visits) {
    callers.emplace_back([&visit, key = std::string(key)] { visit->DeliverWith(key); });
  }
  for (std::thread& caller : callers) caller.join();
}

INSTANTIATE_TEST_SUITE_P(LineKindsAndProtocols, EveryTransferComesBack,
                         ::testing::Combine(::testing::Values(LineKind::kPty, LineKind::kSocket,
                                                              LineKind::kStdioPty),
                                            ::testing::Values("1", "2", "3")),
                         [](const auto& info) {
                           return std::string(NameOf(std::get<0>(info.param))) + "_key" +
                                  std::get<1>(info.param);
                         });

TEST_F(DoorEndToEnd, AFifoOrADeviceFlaggedIsNotFound) {
  ASSERT_EQ(mkfifo((dir_ / "KEY.FIFO").c_str(), 0644), 0);
  for (const std::string& path : {(dir_ / "KEY.FIFO").string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    FlagPath(*this, path);
    StartOnSocket();
    ToTheMenu();
    Type("3");
    Expect("The File To Send Was Not Found!");
    Expect("Press (ENTER) to Continue");
    Type("\r");
    Expect("To Proceed With Download: ");
    Type("Q");
    EXPECT_EQ(door_->Wait(), 0);
    EXPECT_FALSE(fs::exists(dir_ / "DALWICK.LOG"));
    door_.reset();
  }
}

// The caller hangs up while the driver waits for the receiver: the door ends
// the driver's whole group and ends the visit as a lost carrier, written back.
TEST_F(DoorEndToEnd, AHangUpDuringTheTransferEndsTheDriverAndTheVisit) {
  const std::string doorSys = ReadFile(dir_ / "DOOR.SYS");
  for (LineKind kind : {LineKind::kPty, LineKind::kSocket, LineKind::kStdioPty}) {
    SCOPED_TRACE(NameOf(kind));
    WriteFile(dir_ / "DOOR.SYS", doorSys);
    StartOn(*this, kind);
    ToTheMenu();
    Type("3");
    Expect("Press (ENTER) to Continue");
    Type("\r");
    Expect("B00");  // sz's first header: the driver runs
    ASSERT_FALSE(ProcessesNaming(dir_.string()).empty());
    if (kind == LineKind::kSocket)
      sockets_.first.Reset();
    else
      pty_.master.Reset();
    // Ended by the hang-up: the driver's own limit (60 s) is far beyond this wait.
    EXPECT_EQ(door_->Wait(seconds(15)), 0);
    EXPECT_TRUE(NoProcessNaming(dir_.string()));
    ExpectDoorSysWrittenBack();
    EXPECT_FALSE(fs::exists(dir_ / "DALWICK.LOG"));
    door_.reset();
    pty_ = {};
  }
}

ino_t InodeOf(const fs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// SIGTERM and SIGINT end the visit as a lost carrier does, at a prompt and
// while the driver runs: the drop file written back (a new file in its
// place), the driver's group ended, one line for the sysop, exit 0.
TEST_F(DoorEndToEnd, SigtermAndSigintEndTheVisitAsALostCarrierDoes) {
  captureErrors_ = true;
  const std::string doorSys = ReadFile(dir_ / "DOOR.SYS");
  struct Case {
    const char* name;
    int signal;
    bool inTransfer;
  } cases[] = {
      {"SIGTERM", SIGTERM, false},
      {"SIGINT", SIGINT, false},
      {"SIGTERM", SIGTERM, true},
      {"SIGINT", SIGINT, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.inTransfer ? " during a transfer" : " at the menu"));
    WriteFile(dir_ / "DOOR.SYS", doorSys);
    const ino_t before = InodeOf(dir_ / "DOOR.SYS");
    StartOnSocket();
    ToTheMenu();
    if (c.inTransfer) {
      Type("3");
      Expect("Press (ENTER) to Continue");
      Type("\r");
      Expect("B00");  // sz's first header: the driver runs, and nobody answers it
    }
    ASSERT_EQ(kill(door_->Pid(), c.signal), 0);
    EXPECT_EQ(door_->Wait(seconds(15)), 0);
    EXPECT_NE(InodeOf(dir_ / "DOOR.SYS"), before) << "the drop file was not written back";
    ExpectDoorSysWrittenBack();
    EXPECT_TRUE(NoProcessNaming(dir_.string()));
    EXPECT_FALSE(fs::exists(dir_ / "DALWICK.LOG"));
    const std::string said = std::string("dalwick: ") + c.name +
                             ": the visit ended as at a lost carrier, the drop file written back\n";
    const std::string err = ReadFile(dir_ / "door.err");
    EXPECT_TRUE(err.ends_with(said)) << err;
    EXPECT_EQ(err.find("dalwick: "), err.size() - said.size()) << err;
    door_.reset();
  }
}

// The signal mask of a process, as /proc shows it ("SigCgt", "SigIgn", "SigBlk").
unsigned long long SignalSet(pid_t pid, const std::string& field) {
  std::istringstream status(ReadFile(fs::path("/proc") / std::to_string(pid) / "status"));
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":"))
      return std::stoull(line.substr(field.size() + 1), nullptr, 16);
  }
  return 0;
}

bool Has(unsigned long long set, int signal) {
  return (set & (1ULL << (signal - 1))) != 0;
}

// A hang-up at the door's first instant: here a SIGHUP sent before the door
// has done anything, held by the mask its parent left until the door's own
// handlers are in place. The door survives it, lets its signals through
// whatever mask it got, and has them caught or ignored as it should before
// its first byte on the line.
TEST_F(DoorEndToEnd, TheDoorsSignalsAreItsOwnFromTheStart) {
  sigset_t held, previous;
  sigemptyset(&held);
  sigaddset(&held, SIGHUP);
  sigaddset(&held, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &held, &previous);
  StartOnSocket();
  kill(door_->Pid(), SIGHUP);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  Expect("Press (ENTER) to Continue");
  const pid_t pid = door_->Pid();
  for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT}) {
    SCOPED_TRACE(signal);
    EXPECT_TRUE(Has(SignalSet(pid, "SigCgt"), signal)) << "not caught";
    EXPECT_FALSE(Has(SignalSet(pid, "SigBlk"), signal)) << "still held";
  }
  EXPECT_TRUE(Has(SignalSet(pid, "SigIgn"), SIGPIPE));
  EXPECT_TRUE(Has(SignalSet(pid, "SigIgn"), SIGXFSZ));
  // The visit goes on, and ends in order.
  Type("\r");
  Expect("<Y/n>: ");
  Type("N");
  EXPECT_EQ(door_->Wait(), 0);
  ExpectDoorSysWrittenBack();
}

// A receiver that never answers: the caller reads how to start one after
// 5 s, and the adapter stops after its idle limit; a driver killed
// mid-transfer: the menu returns at once. Either way the caller reads that
// the transfer was not completed, and nothing is logged.
TEST_F(DoorEndToEnd, AStalledOrKilledDriverGivesTheMenuBack) {
  extraEnv_ = {"DSZLRZ_IDLE_LIMIT=7"};
  for (bool killIt : {false, true}) {
    SCOPED_TRACE(killIt ? "killed" : "stalled");
    StartOnSocket();
    ToTheMenu();
    Type("3");
    Expect("Press (ENTER) to Continue");
    Type("\r");
    Expect("B00");
    if (killIt) {
      for (pid_t pid : ProcessesNaming("dszlrz port 1 sz " + dir_.string())) kill(pid, SIGKILL);
    } else {
      Expect("Start The Download On Your Terminal Now, Or Press Ctrl-X Five Times To Cancel.");
    }
    // Back by the idle limit of 7 s, not the default 60 s.
    Expect("The Transfer Was Not Completed.");
    Expect("To Proceed With Download: ");
    EXPECT_TRUE(NoProcessNaming(dir_.string()));
    Type("Q");
    EXPECT_EQ(door_->Wait(), 0);
    EXPECT_FALSE(fs::exists(dir_ / "DALWICK.LOG"));
    door_.reset();
  }
}

// The file the caller was offered is the file sent: a link to a secret put at
// the flagged path (or the sysop's link turned to one) between the offer and
// the caller's Enter is refused as a missing file; a link already there when
// the flag is shown is followed and what it led to is sent.
TEST_F(DoorEndToEnd, TheFileOfferedIsTheFileSent) {
  // As root when the test runs as root: the door could read it.
  const std::string secret = "root:$6$secret$hash:19000:0:99999:7:::\n";
  WriteFile(dir_ / "SHADOW", secret);
  chmod((dir_ / "SHADOW").c_str(), 0600);
  fs::create_symlink(dir_ / "KEY.BIN", dir_ / "LINK.BIN");
  struct Case {
    const char* name;
    std::string flagged;  // the file's name in the node's folder
    std::string swapAt;   // the text on the caller's screen when the path is swapped ("": never)
  };
  const Case cases[] = {
      {"a link to a secret in the file's place at Enter", "KEY.BIN", "Now!"},
      {"a link to a secret in the file's place at the menu", "KEY.BIN", "Download: "},
      {"the sysop's link turned to a secret at Enter", "LINK.BIN", "Now!"},
      {"the sysop's link, left alone", "LINK.BIN", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "caller" / c.flagged);
    fs::remove(dir_ / "DALWICK.LOG");
    WriteFile(dir_ / "KEY.BIN", key_);
    FlagPath(*this, (dir_ / c.flagged).string());
    StartOnSocket();
    Expect("Press (ENTER) to Continue");
    Type("\r");
    Expect("<Y/n>: ");
    Type("Y");
    const auto swap = [&] {
      const fs::path path = dir_ / c.flagged;
      if (c.flagged == "KEY.BIN") fs::rename(path, dir_ / "KEY.OLD");
      fs::remove(path);
      fs::create_symlink(dir_ / "SHADOW", path);
    };
    Expect("To Proceed With Download: ");
    if (c.swapAt == "Download: ") swap();
    Type("3");
    if (c.swapAt == "Download: ") {
      Expect("The File To Send Was Not Found!");
    } else {
      Expect("Now!");
      if (c.swapAt == "Now!") swap();
      Expect("Press (ENTER) to Continue");
      Type("\r");
    }
    if (c.swapAt.empty()) {
      EXPECT_EQ(Receive("3"), 0);
      EXPECT_TRUE(ReadFile(dir_ / "caller" / c.flagged) == key_) << "received file differs";
      Expect("To Proceed With Download: ");
      EXPECT_NE(ReadFile(dir_ / "DALWICK.LOG").find("Downloaded " + (dir_ / c.flagged).string()),
                std::string::npos);
    } else {
      if (c.swapAt == "Now!") Expect("The File To Send Was Not Found!");
      Expect("Press (ENTER) to Continue");
      Type("\r");
      Expect("To Proceed With Download: ");
      EXPECT_FALSE(fs::exists(dir_ / "DALWICK.LOG"));
    }
    Type("Q");
    EXPECT_EQ(door_->Wait(), 0);
    EXPECT_EQ(screen_.find("secret"), std::string::npos) << "the secret reached the caller";
    door_.reset();
    screen_.clear();
    fs::remove(dir_ / c.flagged);
    if (c.flagged == "LINK.BIN") fs::create_symlink(dir_ / "KEY.BIN", dir_ / "LINK.BIN");
  }
}

// A caller who has the file already and whose receiver keeps it (rz's
// default, -p) has not received it: nothing is logged and the caller is told.
TEST_F(DoorEndToEnd, AFileTheCallersReceiverKeptIsNotLogged) {
  struct Case {
    std::vector<std::string> options;
    bool delivered;
  };
  const Case cases[] = {{{}, false}, {{"-p"}, false}, {{"-y"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "rz" : "rz " + c.options[0]);
    fs::remove(dir_ / "DALWICK.LOG");
    WriteFile(dir_ / "caller" / "KEY.BIN", "the caller's own copy");
    StartOnSocket();
    ToTheMenu();
    Type("3");
    Expect("Press (ENTER) to Continue");
    Type("\r");
    EXPECT_EQ(Receive("3", c.options), 0);
    Expect("To Proceed With Download: ");
    Type("Q");
    EXPECT_EQ(door_->Wait(), 0);
    EXPECT_EQ(fs::exists(dir_ / "DALWICK.LOG"), c.delivered);
    EXPECT_EQ(screen_.find("The Transfer Was Not Completed.") == std::string::npos, c.delivered);
    EXPECT_EQ(ReadFile(dir_ / "caller" / "KEY.BIN") == key_, c.delivered);
    door_.reset();
    screen_.clear();
  }
}

// A transfer that never starts (the driver missing or not executable, lrzsz
// not on the PATH, the file gone after "Preparing") with the caller's receiver
// already waiting: the receiver is cancelled and its retries never become
// menu keys (its "B01..." headers hold a 1, which would start Xmodem).
TEST_F(DoorEndToEnd, ATransferThatNeverStartsCancelsTheCallersReceiver) {
  WriteFile(dir_ / "not-executable", "#!/bin/sh\nexit 0\n");
  struct Case {
    const char* name;
    std::vector<std::string> env;
    bool removeFile;
    std::vector<std::string> receiver;
    const char* told;
  };
  const Case cases[] = {
      {"the driver missing, rz waiting",
       {"DALWICK_DSZ=" + (dir_ / "no-such-dsz").string()},
       false,
       {"rz"},
       "Sorry, The Transfer Could Not Be Started!"},
      {"the driver missing, rx waiting",
       {"DALWICK_DSZ=" + (dir_ / "no-such-dsz").string()},
       false,
       {"rx", "KEY.BIN"},
       "Sorry, The Transfer Could Not Be Started!"},
      {"the driver not executable",
       {"DALWICK_DSZ=" + (dir_ / "not-executable").string()},
       false,
       {"rz"},
       "Sorry, The Transfer Could Not Be Started!"},
      {"lrzsz not on the PATH", {"PATH=/nonexistent"}, false, {"rz"}, "Not Completed."},
      {"the file gone after Preparing", {}, true, {"rz"}, "The File To Send Was Not Found!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir_ / "KEY.BIN", key_);
    extraEnv_ = c.env;
    StartOnSocket();
    ToTheMenu();
    Type(c.receiver[0] == "rx" ? "1" : "3");
    Expect("Press (ENTER) to Continue");
    if (c.removeFile) fs::remove(dir_ / "KEY.BIN");
    // The caller's receiver is up before the Enter goes out; its first
    // words follow the Enter.
    FdPair relay = OpenSocketPair();
    Child receiver(c.receiver, {"PATH=/usr/bin:/bin"}, dir_ / "caller",
                   {{relay.second.get(), 0}, {relay.second.get(), 1}});
    relay.second.Reset();
    Type("\r");
    std::string seen;
    char buffer[4096];
    std::optional<int> status;
    const auto end = std::chrono::steady_clock::now() + seconds(20);
    while (!(status = receiver.Wait(milliseconds(0))) && std::chrono::steady_clock::now() < end) {
      pollfd fds[2] = {{relay.first.get(), POLLIN, 0}, {caller_, POLLIN, 0}};
      if (poll(fds, 2, 100) <= 0) continue;
      if (fds[0].revents != 0) {
        const ssize_t n = read(relay.first.get(), buffer, sizeof buffer);
        if (n > 0) WriteAll(caller_, std::string_view(buffer, static_cast<std::size_t>(n)));
      }
      if (fds[1].revents != 0) {
        const ssize_t n = read(caller_, buffer, sizeof buffer);
        if (n > 0) {
          seen.append(buffer, static_cast<std::size_t>(n));
          send(relay.first.get(), buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
        }
      }
    }
    // Ended by the cancel: its own retries last well over a minute.
    ASSERT_TRUE(status.has_value()) << c.receiver[0] << " still waits";
    EXPECT_NE(*status, 0);
    early_ = seen;
    Expect(c.told);
    if (std::string(c.told) != "Not Completed.") {
      Expect("Press (ENTER) to Continue");
      Type("\r");
    }
    Expect("To Proceed With Download: ");
    Type("Q");
    EXPECT_EQ(door_->Wait(), 0);
    EXPECT_EQ(screen_.find("Invalid Input!"), std::string::npos) << screen_;
    EXPECT_EQ(screen_.find("Preparing To Send", screen_.find(c.told)), std::string::npos)
        << "another transfer started";
    EXPECT_FALSE(fs::exists(dir_ / "DALWICK.LOG"));
    door_.reset();
    screen_.clear();
  }
}

// Xmodem and Ymodem to a receiver whose last answer never reaches the door
// (a terminal program that runs lrzsz on a pty of its own, as ztelnet does,
// throws it away as the receiver exits), on a socket host: the file is
// delivered, logged, and the menu comes back without the sender's minute. A
// small file: the caller's side waits a moment after each answer to see
// whether the receiver ends.
TEST(DoorEndToEndLostAnswer, ADeliveryWhoseLastAnswerIsLostIsLoggedOnASocket) {
  for (const char* key : {"1", "2"}) {
    SCOPED_TRACE(key);
    DoorVisit visit(8 * 1024);
    visit.StartOnSocket();
    visit.ToTheMenu();
    visit.Type(key);
    visit.Expect("Press (ENTER) to Continue");
    visit.Type("\r");
    EXPECT_EQ(visit.Receive(key, {}, DoorVisit::LastAnswer::kLost), 0);
    visit.Expect("To Proceed With Download: ");
    visit.Type("Q");
    EXPECT_EQ(visit.door_->Wait(), 0);
    EXPECT_TRUE(ReadFile(visit.dir_ / "caller" / "KEY.BIN") == visit.key_)
        << "received file differs";
    const std::string log = ReadFile(visit.dir_ / "DALWICK.LOG");
    EXPECT_EQ(log.substr(0, log.find(" On ")),
              "John Smith Downloaded " + (visit.dir_ / "KEY.BIN").string());
    EXPECT_EQ(visit.screen_.find("The Transfer Was Not Completed."), std::string::npos);
  }
}

TEST_F(DoorEndToEnd, AMissingDriverIsNamedAndLogged) {
  extraEnv_ = {"DALWICK_DSZ=" + (dir_ / "no-such-dsz").string()};
  captureErrors_ = true;
  StartOnSocket();
  ToTheMenu();
  Type("3");
  Expect("Press (ENTER) to Continue");
  Type("\r");
  Expect("Sorry, The Transfer Could Not Be Started!");
  Expect("Press (ENTER) to Continue");
  Type("\r");
  Expect("To Proceed With Download: ");
  Type("Q");
  EXPECT_EQ(door_->Wait(), 0);
  EXPECT_NE(ReadFile(dir_ / "door.err")
                .find("dalwick: cannot run the protocol driver " + (dir_ / "no-such-dsz").string() +
                      ": No such file or directory"),
            std::string::npos)
      << ReadFile(dir_ / "door.err");
  EXPECT_NE(ReadFile(dir_ / "TOLVANE.ERR").find("Tolvane: ERROR #  53  in Line 0  ON "),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "DALWICK.LOG"));
}

// A disk that fills up during the log line (here a file-size limit): the
// torn line is taken back, and standard error says why.
TEST_F(DoorEndToEnd, ADeliveryLogLineIsWholeOrNotThere) {
  const std::string earlier(1000, 'x');
  WriteFile(dir_ / "DALWICK.LOG", earlier);
  captureErrors_ = true;
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = earlier.size() + 30;
  // The limit reaches the door (which ignores SIGXFSZ itself); this process
  // writes nothing meanwhile.
  setrlimit(RLIMIT_FSIZE, &small);
  StartOnSocket();
  setrlimit(RLIMIT_FSIZE, &old);
  ToTheMenu();
  Type("1");
  Expect("Press (ENTER) to Continue");
  Type("\r");
  EXPECT_EQ(Receive("1"), 0);
  EXPECT_EQ(door_->Wait(), 1);
  EXPECT_EQ(ReadFile(dir_ / "DALWICK.LOG"), earlier);
  EXPECT_NE(ReadFile(dir_ / "door.err").find("cannot write the delivery log"), std::string::npos)
      << ReadFile(dir_ / "door.err");
  EXPECT_NE(ReadFile(dir_ / "door.err").find("Disk Full"), std::string::npos);
  EXPECT_NE(ReadFile(dir_ / "TOLVANE.ERR").find("ERROR #  61"), std::string::npos);
}

// A file-size limit below the drop file: the write-back's write past it is
// the full disk's error 61, not the end of the door by SIGXFSZ; the BBS finds
// its old DOOR.SYS whole and no temporary beside it.
TEST_F(DoorEndToEnd, AFileSizeLimitBelowTheDropFileIsADiskFull) {
  const std::string doorSys = ReadFile(dir_ / "DOOR.SYS");
  captureErrors_ = true;
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = doorSys.size() / 2;
  // The limit reaches the door; this process writes nothing meanwhile.
  setrlimit(RLIMIT_FSIZE, &small);
  StartOnSocket();
  setrlimit(RLIMIT_FSIZE, &old);
  ToTheMenu();
  Type("Q");
  EXPECT_EQ(door_->Wait(), 1);
  EXPECT_EQ(ReadFile(dir_ / "DOOR.SYS"), doorSys);
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".dalwick-"))
        << "a temporary is left: " << entry.path();
  }
  EXPECT_NE(ReadFile(dir_ / "door.err").find("error 61 (Disk Full)"), std::string::npos)
      << ReadFile(dir_ / "door.err");
  EXPECT_NE(ReadFile(dir_ / "TOLVANE.ERR").find("ERROR #  61"), std::string::npos);
}

}  // namespace
}  // namespace dalwick::testing
