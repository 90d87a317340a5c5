// Transfers through the built door and dszlrz with lrzsz on the caller's side:
// every protocol back at the menu on every line kind, files that must not be
// sent, a hang-up or a signal during the transfer, a driver that cannot start
// or stops, and a delivery log on a full disk.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <memory>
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

TEST_F(DoorEndToEnd, TheDoorEndedByASignalLeavesNoDriverBehind) {
  StartOnSocket();
  ToTheMenu();
  Type("1");
  Expect("Press (ENTER) to Continue");
  Type("\r");
  // The driver is up once sx has a process naming the file.
  const auto end = std::chrono::steady_clock::now() + seconds(5);
  while (ProcessesNaming("sx -q -- " + dir_.string()).empty() &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  ASSERT_FALSE(ProcessesNaming("sx -q -- " + dir_.string()).empty());
  kill(door_->Pid(), SIGTERM);
  EXPECT_EQ(door_->Wait(seconds(5)), 128 + SIGTERM);
  EXPECT_TRUE(NoProcessNaming(dir_.string()));
}

// A receiver that never answers: the adapter stops after its idle limit; a
// driver killed mid-transfer: the menu returns at once. Nothing is logged.
TEST_F(DoorEndToEnd, AStalledOrKilledDriverGivesTheMenuBack) {
  extraEnv_ = {"DSZLRZ_IDLE_LIMIT=2"};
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
    }
    // Back within Expect's 15 s: by the idle limit of 2 s, not the default 60 s.
    Expect("To Proceed With Download: ");
    EXPECT_TRUE(NoProcessNaming(dir_.string()));
    Type("Q");
    EXPECT_EQ(door_->Wait(), 0);
    EXPECT_FALSE(fs::exists(dir_ / "DALWICK.LOG"));
    door_.reset();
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
  // The limit and an ignored SIGXFSZ reach the door; this process writes nothing meanwhile.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  setrlimit(RLIMIT_FSIZE, &small);
  StartOnSocket();
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &previous, nullptr);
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

}  // namespace
}  // namespace dalwick::testing
