// The built door's start-up as the host sees it: which folders it searches to
// find the drop file, and whether it loads the terminal library or reads a
// terminal description with no sysop's terminal to draw on. inotify tells, on
// folders of the test's own, and the door's memory map.
#include <sys/inotify.h>

#include <array>

#include "tests/door_end_to_end.h"

namespace dalwick::testing {
namespace {

// The opens inotify reports for one folder: of the folder itself (each
// opendir, a search of its entries) and of the files in it. Closes are
// watched too, only so that two opens in a row are never merged into one
// event.
class OpenWatch {
 public:
  explicit OpenWatch(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(inotify_add_watch(fd_.get(), folder.c_str(), IN_OPEN | IN_CLOSE), 0) << folder;
  }

  // What was reported since the last call.
  struct Opens {
    int folder = 0;
    int files = 0;
  };
  Opens Take() {
    Opens opens;
    alignas(inotify_event) std::array<char, 4096> buffer;
    ssize_t n;
    while ((n = read(fd_.get(), buffer.data(), buffer.size())) > 0) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        if ((event->mask & IN_OPEN) != 0) ++(event->len == 0 ? opens.folder : opens.files);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens;
  }

  // Waits until something has been reported, or `limit` passes.
  bool Wait(std::chrono::milliseconds limit) {
    pollfd p{fd_.get(), POLLIN, 0};
    return poll(&p, 1, static_cast<int>(limit.count())) == 1;
  }

 private:
  UniqueFd fd_;
};

// Whether the running process `pid` has the terminal library mapped.
bool TerminalLibraryMapped(pid_t pid) {
  const std::string maps = ReadFile("/proc/" + std::to_string(pid) + "/maps");
  EXPECT_FALSE(maps.empty());
  for (const char* library : {"libncurses", "libtinfo", "dalwick-terminal"}) {
    if (maps.find(library) != std::string::npos) return true;
  }
  return false;
}

// The BBS keeps its nodes' drop files away from the door's folder, under
// names that neither the upper-cased path of DALWICK.CFG nor its lower case
// spells: every folder on the way is searched without regard to case. The
// sysop's TERM is set and its description lies in a folder of the test's own
// (TERMINFO).
class DoorStartUp : public DoorEndToEnd {
 protected:
  DoorStartUp() {
    PlaceDropFile(dir_ / "Bbs" / "Node1", "Door.Sys");
    CopyTerminalDescription();
  }
  // The node's drop file moved to `folder`/`name`, and DALWICK.CFG naming it.
  void PlaceDropFile(const fs::path& folder, const std::string& name) {
    nodeFolder_ = folder;
    dropFile_ = folder / name;
    fs::create_directories(nodeFolder_);
    fs::rename(dir_ / "DOOR.SYS", dropFile_);
    WriteFile(dir_ / "DALWICK.CFG", dropFile_.string() + "\r\nEnd To End BBS\r\nSam\r\nSysop\r\n");
  }
  // The sysop's terminal description, in a folder of the test's own.
  void CopyTerminalDescription() {
    fs::create_directories(terminfo_);
    for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
      const fs::path entry = fs::path(system) / "x" / "xterm-256color";
      if (fs::exists(entry)) {
        fs::copy_file(entry, terminfo_ / "xterm-256color");
        break;
      }
    }
    extraEnv_ = {"TERM=xterm-256color", "TERMINFO=" + (dir_ / "terminfo").string(),
                 "DALWICK_DETECT=off"};
  }
  // The door is ended before its folder goes.
  ~DoorStartUp() override { door_.reset(); }

  // Starts the door on a socket, with `sysop` (if any) as its standard
  // input and output.
  void StartOnSocketWith(const PtyPair* sysop) {
    sockets_ = OpenSocketPair();
    caller_ = sockets_.first.get();
    std::vector<std::pair<int, int>> fds = {{sockets_.second.get(), 3}};
    if (sysop != nullptr) fds.insert(fds.end(), {{sysop->slave.get(), 0}, {sysop->slave.get(), 1}});
    Start({"DALWICK_LINE=fd:3"}, fds);
    sockets_.second.Reset();
  }

  // The rest of the visit: past the greeting, "N" to the file, the door ended.
  void DeclineTheFileAndLeave() {
    Type("\r");
    Expect("<Y/n>: ");
    Type("N");
    Expect("We Hope That You Enjoy");
    EXPECT_EQ(door_->Wait(), 0);
  }

  fs::path nodeFolder_;
  fs::path dropFile_;
  const fs::path terminfo_ = dir_ / "terminfo" / "x";
};

TEST_F(DoorStartUp, SearchesEachFolderOnceAndReadsNoTerminalDescriptionWhenHeadless) {
  ASSERT_TRUE(fs::exists(terminfo_ / "xterm-256color")) << "no xterm-256color description";
  OpenWatch bbs(dir_ / "Bbs");
  OpenWatch node(nodeFolder_);
  OpenWatch terminfo(terminfo_);
  StartOnSocketWith(nullptr);
  Expect("Press (ENTER) to Continue");
  // Start-up is over: the drop file was read, the caller greeted.
  EXPECT_EQ(bbs.Take().folder, 1) << "the BBS's folder searched for NODE1";
  const OpenWatch::Opens inNode = node.Take();
  EXPECT_EQ(inNode.folder, 1) << "the node's folder searched for DOOR.SYS";
  EXPECT_EQ(inNode.files, 1) << "Door.Sys opened";
  EXPECT_EQ(terminfo.Take().files, 0) << "a terminal description read with no terminal";
  EXPECT_FALSE(TerminalLibraryMapped(door_->Pid()));

  DeclineTheFileAndLeave();
  // The write-back went to the door.sys start-up found, without a search.
  EXPECT_EQ(bbs.Take().folder, 0) << "the BBS's folder searched again at the write-back";
  EXPECT_FALSE(fs::exists(nodeFolder_ / "DOOR.SYS"));
  EXPECT_NE(ReadFile(dropFile_).find("John Smith"), std::string::npos);
}

// A path the sysop keeps in lower case, as Linux paths mostly are, is found
// under its upper-cased spelling without reading any folder on the way.
TEST_F(DoorStartUp, FindsALowerCasePathWithoutSearchingAFolder) {
  fs::rename(dropFile_, dir_ / "DOOR.SYS");
  PlaceDropFile(dir_ / "bbs" / "node1", "door.sys");
  OpenWatch bbs(dir_ / "bbs");
  OpenWatch node(nodeFolder_);
  StartOnSocketWith(nullptr);
  Expect("Press (ENTER) to Continue");
  EXPECT_EQ(bbs.Take().folder, 0) << "the BBS's folder searched for NODE1";
  const OpenWatch::Opens inNode = node.Take();
  EXPECT_EQ(inNode.folder, 0) << "the node's folder searched for DOOR.SYS";
  EXPECT_EQ(inNode.files, 1) << "door.sys opened";
  DeclineTheFileAndLeave();
  EXPECT_NE(ReadFile(dropFile_).find("John Smith"), std::string::npos);
  EXPECT_FALSE(fs::exists(nodeFolder_ / "DOOR.SYS"));
}

// The watch sees the description read, and the library loaded, where there
// is a terminal to draw on.
TEST_F(DoorStartUp, ReadsTheTerminalDescriptionForTheSysopsTerminal) {
  ASSERT_TRUE(fs::exists(terminfo_ / "xterm-256color")) << "no xterm-256color description";
  OpenWatch terminfo(terminfo_);
  const PtyPair sysop = OpenPty();
  StartOnSocketWith(&sysop);
  ASSERT_TRUE(terminfo.Wait(kPromptLimit));
  EXPECT_GE(terminfo.Take().files, 1);
  EXPECT_TRUE(TerminalLibraryMapped(door_->Pid()));
}

// A door installed without its terminal module (here: a copy of the program
// with no lib/dalwick beside its folder) says so and serves the caller headless.
TEST_F(DoorStartUp, ASysopsTerminalWithoutTheTerminalModuleIsSaidAndTheVisitGoesOn) {
  fs::create_directories(dir_ / "bin");
  program_ = dir_ / "bin" / "dalwick";
  fs::copy_file(BinDir() + "/dalwick", program_);
  captureErrors_ = true;
  const PtyPair sysop = OpenPty();
  StartOnSocketWith(&sysop);
  Expect("Press (ENTER) to Continue");
  const std::string errors = ReadFile(dir_ / "door.err");
  EXPECT_NE(errors.find("dalwick: the sysop's screen cannot be shown: "), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("dalwick-terminal.so"), std::string::npos) << errors;
  EXPECT_FALSE(TerminalLibraryMapped(door_->Pid()));
}

}  // namespace
}  // namespace dalwick::testing
