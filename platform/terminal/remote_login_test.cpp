// The signs of a remote login's terminal, as sshd, telnetd, login, tmux and X
// terminals leave them; and the facts read from a real pty's session.
#include "platform/terminal/remote_login.h"

#include <fcntl.h>
#include <unistd.h>
#include <utmpx.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/pty_pair.h"

namespace dalwick::platform {
namespace {

// The facts are built by hand, so the rules of RemoteLoginSigns are checked without /proc or a
// utmp file. Several cases differ from a neighbour in one point: process 2447 is not among the
// parents but its session 2441 is the terminal's, so its record counts, while process 300 in
// session 299 has neither link and is passed over.
TEST(RemoteLoginSign, ReadsWhatRemoteLoginsLeave) {
  struct Case {
    const char* name;
    // Fields a case leaves out keep their defaults. A sessionId of 0 must not match a record's
    // session of 0, or the record of process 12, left by an earlier login, would count as this
    // one's; with 0 only the process number can link a record to the terminal.
    TerminalFacts facts;
    // SSH_TTY counts only when it equals the device: the tmux case carries /dev/pts/1 while its
    // terminal is /dev/pts/4. In the last case both are empty, and only the early return for an
    // empty device keeps them from matching.
    std::map<std::string, std::string, std::less<>> env;
    // The order matters, since whole vectors are compared: the environment's sign first, then the
    // daemon's, then the login record's. Each kind is given at most once, so two sshd processes in
    // one chain make one sign.
    std::vector<std::string> signs;
  } cases[] = {
      {"sshd with a ForceCommand: its environment names the terminal",
       {.device = "/dev/pts/1", .session = {{40, "bash"}, {39, "sshd"}, {1, "init"}}},
       {{"SSH_TTY", "/dev/pts/1"}, {"SSH_CONNECTION", "10.0.0.5 40902 10.0.0.1 22"}},
       {"SSH_TTY names it, ssh from 10.0.0.5", "sshd started its session"}},
      {"sshd's session behind a wrapper that cleared the environment",
       {.device = "/dev/pts/1", .session = {{40, "dalwick"}, {39, "sshd"}, {30, "sshd"}}},
       {},
       {"sshd started its session"}},
      {"a newer sshd's session process",
       {.device = "/dev/pts/1", .session = {{40, "sh"}, {39, "sshd-session"}, {1, "systemd"}}},
       {},
       {"sshd-session started its session"}},
      {"telnetd -E running a wrapper",
       {.device = "/dev/pts/2", .session = {{50, "door.sh"}, {49, "telnetd"}, {1, "init"}}},
       {},
       {"telnetd started its session"}},
      {"a shell after login, under telnetd",
       {.device = "/dev/pts/2",
        .session = {{52, "bash"}, {51, "login"}, {50, "in.telnetd"}, {1, "init"}}},
       {},
       {"in.telnetd started its session"}},
      {"login -h recorded the host, whatever started login",
       {.device = "/dev/pts/3",
        .session = {{61, "bash"}, {60, "login"}, {5, "tmux: server"}, {1, "init"}},
        .logins = {{.pid = 60, .user = "sysop", .host = "remote.example"}}},
       {},
       {"a login record from remote.example"}},
      {"login's record names the shell it started, in the terminal's session",
       {.device = "/dev/pts/3",
        .sessionId = 2441,
        .session = {{2441, "login"}, {5, "tmux: server"}, {1, "init"}},
        .logins = {{.pid = 2447, .session = 2441, .user = "root", .host = "remote.example"}}},
       {},
       {"a login record from remote.example"}},
      {"a record of a process in another session",
       {.device = "/dev/pts/3",
        .sessionId = 2441,
        .session = {{2441, "bash"}, {5, "tmux: server"}, {1, "init"}},
        .logins = {{.pid = 300, .session = 299, .user = "root", .host = "remote.example"}}},
       {},
       {}},
      {"telnetd's record before login has run",
       {.device = "/dev/pts/3",
        .session = {{70, "dalwick"}, {69, "inetd-child"}},
        .logins = {{.pid = 70, .user = ".telnet", .host = "caller.example"}}},
       {},
       {"a telnet login record from caller.example"}},
      {"sshd's record of an IPv6 caller",
       {.device = "/dev/pts/3",
        .session = {{80, "bash"}, {1, "init"}},
        .logins = {{.pid = 80, .user = "root", .host = "::1"}}},
       {},
       {"a login record from ::1"}},
      {"a tmux pane, though the sysop's ssh variables came along into it",
       {.device = "/dev/pts/4",
        .session = {{90, "bash"}, {5, "tmux: server"}, {1, "init"}},
        .logins = {{.pid = 5, .user = "sysop", .host = "tmux(5).%0"}}},
       {{"SSH_TTY", "/dev/pts/1"}, {"SSH_CONNECTION", "10.0.0.5 40902 10.0.0.1 22"}},
       {}},
      {"an X terminal on this machine's display",
       {.device = "/dev/pts/5",
        .session = {{95, "bash"}, {94, "xterm"}},
        .logins = {{.pid = 94, .user = "sysop", .host = ":0"}}},
       {},
       {}},
      {"an X terminal on a display with a screen number",
       {.device = "/dev/pts/5",
        .session = {{95, "bash"}, {94, "xterm"}},
        .logins = {{.pid = 94, .user = "sysop", .host = ":1.0"}}},
       {},
       {}},
      {"screen's window",
       {.device = "/dev/pts/6",
        .session = {{97, "bash"}, {96, "screen"}},
        .logins = {{.pid = 96, .user = "sysop", .host = ":pts/1:S.0"}}},
       {},
       {}},
      {"a record left by an earlier login on the same line",
       {.device = "/dev/pts/7",
        .session = {{99, "bash"}, {98, "tmux: server"}},
        .logins = {{.pid = 12, .user = "gone", .host = "old.example"}}},
       {},
       {}},
      {"the local console after login",
       {.device = "/dev/tty1",
        .session = {{101, "bash"}, {100, "login"}, {1, "init"}},
        .logins = {{.pid = 100, .user = "sysop", .host = ""}}},
       {},
       {}},
      {"no terminal at all", {.device = ""}, {{"SSH_TTY", ""}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The host decides where the record's process does belong to the chain: "tmux(5).%0" fails on
    // its parenthesis, ":pts/1:S.0" on its slash, and ":0" and ":1.0" are local displays. "::1"
    // also starts with a colon, but a second colon is no digit, so it passes as an address.
    EXPECT_EQ(RemoteLoginSigns(c.facts, MapEnvironment(c.env)), c.signs);
  }
}

// A login record as utmp holds it.
utmpx Record(short type, pid_t pid, const std::string& line, const std::string& user,
             const std::string& host) {
  // Zeroed first, so that fields not set below hold no stray bytes when the record is written out
  // raw.
  utmpx record{};
  record.ut_type = type;
  record.ut_pid = pid;
  // strncpy leaves no terminating zero when the text fills the field, which LoginsOn allows for by
  // measuring with strnlen.
  std::strncpy(record.ut_line, line.c_str(), sizeof record.ut_line);
  std::strncpy(record.ut_user, user.c_str(), sizeof record.ut_user);
  std::strncpy(record.ut_host, host.c_str(), sizeof record.ut_host);
  return record;
}

TEST(ReadTerminalFacts, FindsTheSessionAndItsLoginRecords) {
  testing::PtyPair pty = testing::OpenPty();
  ASSERT_TRUE(pty.slave);
  // A shell whose controlling terminal the pty is, as a login's shell has it;
  // its word on the terminal says it runs.
  testing::Child child({"/bin/sh", "-c", "echo ready; read answer"}, {},
                       std::filesystem::current_path(),
                       {{pty.slave.get(), 0}, {pty.slave.get(), 1}},
                       /*controllingTerminal=*/true);
  // Reading the facts sooner could find a child that is not yet the shell. Once it has printed, it
  // waits in read, so its entry in /proc is there to be looked up.
  ASSERT_NE(testing::ReadUntil(pty.master.get(), "ready").find("ready"), std::string::npos);
  // Drops "/dev/", as ut_line holds the short form: "/dev/pts/3" is recorded as "pts/3".
  const std::string line = pty.slavePath.substr(5);
  // An array, not a pointer to a literal, because mkdtemp writes the final name over the X's.
  char folder[] = "/tmp/dalwick-utmp-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::filesystem::path records = std::filesystem::path(folder) / "utmp";
  {
    // The stream lives in a block of its own, so it is flushed and closed before the records are
    // read back.
    std::ofstream out(records, std::ios::binary);
    // All three name the same process, so only the filters of LoginsOn tell them apart: the second
    // falls out by its type, the third by its line.
    for (const utmpx& r : {Record(USER_PROCESS, child.Pid(), line, "sysop", "remote.example"),
                           Record(DEAD_PROCESS, child.Pid(), line, "", "dead.example"),
                           Record(USER_PROCESS, child.Pid(), "pts/999", "other", "x.example")}) {
      out.write(reinterpret_cast<const char*>(&r), sizeof r);
    }
  }
  // The pty is the child's controlling terminal and not the test's, so tcgetsid gives no session
  // here and SessionOf has to search /proc for a process with this terminal's number.
  const TerminalFacts facts = ReadTerminalFacts(pty.slave.get(), records.string());
  // The facts hold their own copies, and removing the folder before the checks means a failed
  // ASSERT leaves nothing behind.
  std::filesystem::remove_all(folder);
  EXPECT_EQ(facts.device, pty.slavePath);
  // The checks below index the first two entries; how many more parents follow depends on what
  // started the test.
  ASSERT_GE(facts.session.size(), 2u);
  EXPECT_EQ(facts.session[0].pid, child.Pid());
  EXPECT_EQ(facts.session[0].program, "sh");
  // The chain goes from the session's leader to its parent, and the test itself started the shell.
  EXPECT_EQ(facts.session[1].pid, getpid());
  ASSERT_EQ(facts.logins.size(), 1u);
  EXPECT_EQ(facts.logins[0].host, "remote.example");
  // An empty environment keeps the SSH_TTY of whoever runs the test out of the phrase. The record
  // counts because its process is the session's leader.
  EXPECT_EQ(RemoteLoginSign(facts, MapEnvironment()),
            "a remote login's (a login record from remote.example)");
}

TEST(ReadTerminalFacts, KnowsNothingOfWhatIsNoTerminal) {
  testing::FdPair pipe = testing::OpenPipe();
  // A pipe fails isatty, so the facts come back with their defaults before the system's login
  // records, the default argument, are opened.
  const TerminalFacts facts = ReadTerminalFacts(pipe.first.get());
  EXPECT_EQ(facts.device, "");
  EXPECT_TRUE(facts.session.empty());
}

}  // namespace
}  // namespace dalwick::platform
