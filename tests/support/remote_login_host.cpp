// A stdio host behind Debian's telnetd or sshd, with a real client as the caller.
#include "tests/support/remote_login_host.h"

#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;

// Builds a temporary node folder with the door's files and a wrapper script, then has the door
// started through a remote login whose caller sits in a tmux pane. The constructor only prepares
// files; Connect starts the processes. For telnetd and sshd the client starts first, the test
// accepts its connection, and that socket becomes the daemon's standard input, output and error.
// The wrapper enters the node folder, so the door is found by its working folder, both to wait for
// its end and to kill it. What the pane receives is also appended to caller.bytes.
constexpr const char* kTelnetd = "/usr/sbin/telnetd";
constexpr const char* kSshd = "/usr/sbin/sshd";

// The temporary stream closes at the end of the statement, so the file is written out before a
// program started next reads it.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    // The last folder has no colon after it, so npos is cut to the length. For "/usr/bin:/bin" the
    // rounds cover 0 to 8 and 9 to 13, then start is 14 and the loop ends.
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    if (access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// Makes one shell word of any text. Nothing is special inside single quotes but the quote itself,
// which is closed, escaped and reopened: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string UserName() {
  const passwd* user = getpwuid(getuid());
  return user != nullptr ? user->pw_name : "root";
}

// The processes whose working folder is `folder`: the door and what it started.
std::vector<pid_t> ProcessesIn(const fs::path& folder) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::error_code error;
    // A process can end between the listing and this read, or its link may not be readable; the
    // error code makes that a skipped entry instead of an exception.
    const fs::path cwd = fs::read_symlink(fs::path("/proc") / entry->d_name / "cwd", error);
    if (!error && cwd == folder) found.push_back(static_cast<pid_t>(std::atoi(entry->d_name)));
  }
  closedir(proc);
  return found;
}

}  // namespace

// Checks stop at the first thing lacking, so the reason names one problem at a time. tmux comes
// first because each of the daemons needs the caller's pane.
std::string Unavailable(LoginDaemon daemon) {
  if (!OnPath("tmux")) return "tmux is not installed";
  if (daemon == LoginDaemon::kTelnetd) {
    if (access(kTelnetd, X_OK) != 0) return "inetutils-telnetd is not installed";
    if (!OnPath("telnet")) return "the telnet client is not installed";
    return "";
  }
  if (daemon == LoginDaemon::kLogin) {
    if (access("/bin/login", X_OK) != 0) return "login is not installed";
    if (geteuid() != 0) return "login -f starts a session only as root";
    if (!OnPath("unshare")) return "unshare is not installed";
    return "";
  }
  if (access(kSshd, X_OK) != 0) return "openssh-server is not installed";
  if (!OnPath("ssh") || !OnPath("ssh-keygen")) return "openssh-client is not installed";
  if (geteuid() != 0) return "sshd serves a login only when it runs as root";
  return "";
}

RemoteLoginHost::RemoteLoginHost(LoginDaemon daemon, const std::vector<std::string>& settings)
    : daemon_(daemon) {
  char pattern[] = "/tmp/dalwick-remote-XXXXXX";
  // The links in /proc show resolved paths, so the folder is resolved too; with /tmp a symlink,
  // ProcessesIn would otherwise match nothing.
  node_ = fs::canonical(mkdtemp(pattern));
  // The daemon's session runs as this user, who must reach the wrapper.
  chmod(node_.c_str(), 0755);
  keys_ = node_ / "keys";
  fs::create_directory(keys_);
  WriteText(node_ / "KEY.BIN", std::string(4096, 'k'));
  WriteText(node_ / "DOOR.SYS", LinuxBbsDoorSys());
  WriteText(node_ / "DALWICK.CFG",
            (node_ / "DOOR.SYS").string() + "\r\nRemote Login BBS\r\nSam\r\nSysop\r\n");
  // One caller flag: its five lines.
  WriteText(node_ / "DALWICK.DAT", std::string(79, '-') +
                                       "\r\nJohn Smith\r\nFlag Was Created On: 12-01-1993 At: "
                                       "10:00:00.\r\n" +
                                       (node_ / "KEY.BIN").string() + "\r\nYour Key\r\n");
  // The wrapper a sysop writes: telnetd and sshd give it little of the
  // door's environment, so it sets what the door needs.
  std::string wrapper = "#!/bin/sh\ncd " + Quoted(node_.string()) + " || exit 1\n";
  const char* path = std::getenv("PATH");
  wrapper += "export PATH=" + Quoted(path != nullptr ? path : "/usr/bin:/bin") + "\n";
  if (const char* asan = std::getenv("ASAN_OPTIONS")) {
    wrapper += "export ASAN_OPTIONS=" + Quoted(asan) + "\n";
  }
  wrapper += "export DALWICK_ATTACH_DIR=" + Quoted((node_ / "attach").string()) + "\n";
  // Settings go in unquoted, so each must already be valid shell after "export"; a value with
  // blanks has to bring its own quotes.
  for (const std::string& setting : settings) wrapper += "export " + setting + "\n";
  // With exec the door takes the shell's place, so the daemon's session ends when the door does.
  // DALWICK.CFG is found through the cd at the top.
  wrapper += "exec " + Quoted(BinDir() + "/dalwick") + " DALWICK.CFG\n";
  WriteText(node_ / "door.sh", wrapper);
  chmod((node_ / "door.sh").c_str(), 0755);
  fs::create_directory(node_ / "attach");
}

RemoteLoginHost::~RemoteLoginHost() {
  pane_.reset();
  // A door left behind by a failed test ends with the test.
  for (pid_t pid : ProcessesIn(node_)) kill(pid, SIGKILL);
  server_.reset();
  std::error_code error;
  // Removed last, because the processes are looked up by this folder: once it is deleted the
  // kernel adds " (deleted)" to their links and the comparison fails. The error code keeps the
  // destructor from throwing.
  fs::remove_all(node_, error);
}

std::string RemoteLoginHost::Connect() {
  if (daemon_ == LoginDaemon::kLogin) return LogIn();
  if (listener_.port() == 0) return "no loopback port to listen on";
  std::vector<std::string> client;
  std::vector<std::string> server;
  if (daemon_ == LoginDaemon::kTelnetd) {
    client = {"telnet", "127.0.0.1", std::to_string(listener_.port())};
    server = {kTelnetd, "-E", (node_ / "door.sh").string()};
  } else {
    const std::string keygen = "ssh-keygen -q -t ed25519 -N '' -f ";
    if (std::system((keygen + Quoted((keys_ / "host").string())).c_str()) != 0 ||
        std::system((keygen + Quoted((keys_ / "caller").string())).c_str()) != 0) {
      return "ssh-keygen failed";
    }
    fs::copy_file(keys_ / "caller.pub", keys_ / "authorized_keys");
    // The caller gets in by key alone, as root too. StrictModes is off because sshd would
    // otherwise refuse an authorized_keys file below a world-writable folder such as /tmp.
    // ForceCommand runs the wrapper whatever the client asks for.
    WriteText(keys_ / "sshd_config",
              "HostKey " + (keys_ / "host").string() + "\nAuthorizedKeysFile " +
                  (keys_ / "authorized_keys").string() +
                  "\nPidFile none\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
                  "KbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\n"
                  "ForceCommand " +
                  (node_ / "door.sh").string() + "\n");
    // -tt asks for a terminal on the far side, which the door needs to talk to the caller. The
    // user's own ssh configuration and known hosts stay out of it, as the host key is new each
    // time, and LogLevel=ERROR keeps the notice about that key out of the captured bytes.
    client = {"ssh",
              "-tt",
              "-F",
              "/dev/null",
              "-i",
              (keys_ / "caller").string(),
              "-o",
              "IdentitiesOnly=yes",
              "-o",
              "StrictHostKeyChecking=no",
              "-o",
              "UserKnownHostsFile=/dev/null",
              "-o",
              "LogLevel=ERROR",
              "-p",
              std::to_string(listener_.port()),
              UserName() + "@127.0.0.1"};
    // -i makes sshd serve the one connection on its standard input and output. Its log goes to a
    // file, since descriptor 2 is the caller's socket as well.
    server = {
        kSshd, "-i", "-f", (keys_ / "sshd_config").string(), "-E", (keys_ / "sshd.log").string()};
  }
  // As root, the daemon and the door get a /run of their own with an empty
  // utmp, which the daemon writes its login records to (this machine's own
  // may be missing, and is left alone), and sshd's folder.
  privateRun_ = geteuid() == 0 && OnPath("unshare") && OnPath("mount");
  if (privateRun_) {
    // Put in front of the daemon's own words: "sh" becomes $0 and the rest "$@", so exec runs for
    // example telnetd -E door.sh in the shell's place. Private propagation keeps the new /run from
    // showing outside this mount namespace.
    server.insert(server.begin(),
                  {"unshare", "--mount", "--propagation", "private", "--", "/bin/sh", "-c",
                   "mount -t tmpfs -o mode=755 dalwick-run /run && mkdir /run/sshd && "
                   ": > /run/utmp && exec \"$@\"",
                   "sh"});
  } else if (daemon_ == LoginDaemon::kSshd) {
    // sshd's own service makes this folder at boot; a test machine may lack it.
    fs::create_directories("/run/sshd");
  }
  std::string command;
  for (const std::string& word : client) command += Quoted(word) + " ";
  // The marker tells CallerReceived that the client is done, and the sleep keeps the pane open so
  // that its last screen can still be read.
  command += "; echo " + Quoted(kClientEnded) + "; sleep 600";
  pane_ = std::make_unique<TmuxSession>(
      TmuxSession::Options{.command = {"/bin/sh", "-c", command}, .env = {{"TERM", "xterm"}}});
  if (!pane_->Started()) return "tmux did not start";
  // Before the daemon runs, so that the door's first byte is kept.
  pane_->Tmux({"pipe-pane", "cat >> " + Quoted((node_ / "caller.bytes").string())});
  // This descriptor closes when Connect returns. If the test kept it open, the client would not
  // see the connection end when the daemon exits.
  platform::UniqueFd connection = listener_.Accept();
  if (!connection) return "the client never connected";
  const char* path = std::getenv("PATH");
  server_.emplace(server, std::vector<std::string>{std::string("PATH=") + (path ? path : "")},
                  node_,
                  std::vector<std::pair<int, int>>{
                      {connection.get(), 0}, {connection.get(), 1}, {connection.get(), 2}});
  return "";
}

std::string RemoteLoginHost::LogIn() {
  // login as rlogind runs it for a caller from remote.example, with a utmp of
  // its own (this machine's may be missing, and is left alone).
  privateRun_ = true;
  // -f skips the password, which needs root, and -h names the remote host for the login records.
  // The script is quoted as a whole below, because it passes through two shells.
  const std::string login =
      "mount -t tmpfs -o mode=755 dalwick-run /run && : > /run/utmp && "
      "exec /bin/login -p -h remote.example -f " +
      Quoted(UserName());
  const std::string command = "unshare --mount --propagation private -- /bin/sh -c " +
                              Quoted(login) + "; echo " + Quoted(kClientEnded) + "; sleep 600";
  pane_ = std::make_unique<TmuxSession>(
      TmuxSession::Options{.command = {"/bin/sh", "-c", command}, .env = {{"TERM", "xterm"}}});
  if (!pane_->Started()) return "tmux did not start";
  pane_->Tmux({"pipe-pane", "cat >> " + Quoted((node_ / "caller.bytes").string())});
  // The shell's prompt, then the wrapper in its place.
  const bool prompted = pane_->WaitUntil(
      [&] {
        std::string last;
        for (const std::string& row : pane_->Rows()) {
          if (row.find_first_not_of(' ') != std::string::npos) last = row;
        }
        // Blanks after the prompt are cut, so "root@box:~# " ends in '#'. On a blank screen npos +
        // 1 is 0 and the string stays empty.
        last.erase(last.find_last_not_of(' ') + 1);
        return !last.empty() && (last.back() == '#' || last.back() == '$');
      },
      std::chrono::seconds(60));
  if (!prompted) return "no shell prompt after login:\n" + pane_->Capture();
  // exec replaces the login shell, so the session ends with the door and the outer shell goes on
  // to print the marker.
  pane_->SendText("exec " + Quoted((node_ / "door.sh").string()) + "\n");
  return "";
}

// Reads the file again every 20 ms until the marker is in it. After 30 seconds it returns what has
// come so far, so a result without the marker means the client's end was not seen.
std::string RemoteLoginHost::CallerReceived() const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const std::string bytes = ReadFile(node_ / "caller.bytes");
    if (bytes.find(kClientEnded) != std::string::npos || std::chrono::steady_clock::now() > end) {
      return bytes;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// No process in the folder counts as ended, so call this only once the door is known to have
// started. The look comes before the clock, so even a limit of 0 gets one.
bool RemoteLoginHost::WaitForDoorEnd(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (ProcessesIn(node_).empty()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace dalwick::testing
