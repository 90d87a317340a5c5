// Session start-up: the command line, the markers, the configuration file,
// the local defaults, the reader's outcome and the port.
#include "session/startup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>

#include "session/session_test_fixture.h"

namespace dalwick::session {
namespace {

// Options are found as substrings of the upper-cased line, while the configuration path is simply
// its first word. So "LOCAL" alone is both the path and the option, and C:\LOCALBBS\DOOR.CFG turns
// local mode on because the folder's name contains the word. "/10" must give 10, not 1, and "/FD"
// must leave irq at 0 although it too starts with a slash.
TEST(ParseCommandLine, FindsEveryOptionWhereverItStands) {
  platform::MapEnvironment env;
  env.Set("IRQ", "7");
  struct Case {
    std::string line;
    std::string config;
    bool local, fossil;
    int irq;
  } cases[] = {
      {"CONFIG.CFG /FD", "CONFIG.CFG", false, true, 0},
      {"CONFIG.CFG /4", "CONFIG.CFG", false, false, 4},
      {"CONFIG.CFG /10", "CONFIG.CFG", false, false, 10},
      {"CONFIG.CFG /%IRQ%", "CONFIG.CFG", false, false, 7},
      {"  config.cfg /fd", "CONFIG.CFG", false, true, 0},
      {"LOCAL", "LOCAL", true, false, 0},
      {"C:\\LOCALBBS\\DOOR.CFG", "C:\\LOCALBBS\\DOOR.CFG", true, false, 0},
      {"dalwick.cfg local", "DALWICK.CFG", true, false, 0},
      {"", "", false, false, 0},
      {"CONFIG.CFG", "CONFIG.CFG", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CommandLineOptions o = ParseCommandLine(c.line, env);
    EXPECT_EQ(o.configPath, c.config);
    EXPECT_EQ(o.local, c.local);
    EXPECT_EQ(o.useFossil, c.fossil);
    EXPECT_EQ(o.irq, c.irq);
  }
}

TEST(ReplaceEnvironmentMarkers, FirstOccurrenceOfEachInOrder) {
  platform::MapEnvironment env;
  env.Set("PCBDRIVE", "C:");
  env.Set("PCBNODE", "2");
  env.Set("PCBDIR", "pcb");
  EXPECT_EQ(ReplaceEnvironmentMarkers("%PCBDRIVE%\\PCB\\NODE%PCBNODE%\\PCBOARD.SYS", env),
            "C:\\PCB\\NODE2\\PCBOARD.SYS");
  // Only the first %PCBDIR% becomes "pcb"; the second stays as text. WCNODEID is not set in this
  // environment, so its marker vanishes and leaves just the X behind the backslash.
  EXPECT_EQ(ReplaceEnvironmentMarkers("%PCBDIR%\\%PCBDIR%\\%WCNODEID%X", env), "pcb\\%PCBDIR%\\X");
}

using StartSessionTest = SessionFixture;

// No configuration file is written here: "LOCAL" is also the first word, yet local mode must not
// end the program over a missing file of that name.
TEST_F(StartSessionTest, LocalSessionTakesTheDefaults) {
  ctx.commandLine = "local";
  EXPECT_FALSE(Ends([&] { StartSession(ctx); }));
  EXPECT_EQ(record.userName, "SysOp");
  EXPECT_EQ(record.firstName, "SysOp");
  EXPECT_EQ(record.bbsName, "Local");
  EXPECT_EQ(record.minutesLeft, 999);
  EXPECT_EQ(record.connectSpeed, "LOCAL");
  EXPECT_EQ(record.lastDateOn, "122193");
  EXPECT_EQ(record.loginTime, "12:00");
  EXPECT_EQ(record.dropFileType, record::DropFileType::kNone);
  EXPECT_TRUE(record.localMode);
  EXPECT_TRUE(record.ansiGraphics);
  EXPECT_EQ(line.opens, 0);
  EXPECT_NE(screen.RowText(24).find("SysOp"), std::string::npos);
}

TEST_F(StartSessionTest, DoorSysSessionOpensThePort) {
  env.Set("PCBDRIVE", dir);
  // Small letters, blanks and CR LF are deliberate. The expected path holds dir unchanged before
  // an upper-cased DOOR.SYS, so the line has to be upper-cased before the marker is replaced, or
  // small letters in the folder's name would change too. Lines three and four are joined by a
  // blank into the sysop's name.
  WriteFile("DALWICK.CFG", "  %pcbdrive%/door.sys  \r\n  Dalwick BBS \r\nSam\r\nSysop\r\n");
  WriteDoorSys();
  ctx.commandLine = "dalwick.cfg /5";
  EXPECT_FALSE(Ends([&] { StartSession(ctx); }));
  EXPECT_EQ(record.dropFilePath, dir + "/DOOR.SYS");
  EXPECT_EQ(record.bbsName, "Dalwick BBS");
  EXPECT_EQ(record.sysopName, "Sam Sysop");
  EXPECT_EQ(record.userName, "John Smith");
  EXPECT_EQ(record.firstName, "John");
  EXPECT_FALSE(record.localMode);
  EXPECT_EQ(line.opens, 1);
  EXPECT_EQ(line.lastChoice.device, "/dev/ttyS0") << "COM1 of the drop file";
  // The command line's "/5" sets the IRQ, while the device still comes from the drop file's port.
  EXPECT_EQ(record.irq, 5);
  EXPECT_EQ(line.lastModes.speed, 0) << "the speed the BBS set";
  EXPECT_TRUE(line.lastModes.rtsCts && line.lastModes.xonXoff) << "flow control 3";
  EXPECT_EQ(record.timeLeft, 60);
}

TEST_F(StartSessionTest, DropFileSpeedLocalGivesALocalSession) {
  WriteFile("DALWICK.CFG", dir + "/DOOR.SYS\r\nBBS\r\nSam\r\nSysop\r\n");
  for (const char* port : {"COM0:", "LOCAL"}) {
    SCOPED_TRACE(port);
    // The drop file is rewritten each round, but ctx and its record carry over, so StartSession
    // runs the second time on what the first left there.
    WriteDoorSys(port);
    EXPECT_FALSE(Ends([&] { StartSession(ctx); }));
    EXPECT_TRUE(record.localMode);
    EXPECT_EQ(line.opens, 0);
  }
}

TEST_F(StartSessionTest, ALineNamedBySysopMakesTheVisitRemoteWhateverThePort) {
  WriteFile("DALWICK.CFG", dir + "/DOOR.SYS\r\nBBS\r\nSam\r\nSysop\r\n");
  env.Set("DALWICK_LINE", "fd:3");
  env.Set("DALWICK_DETECT", "off");
  // The settings are read again only after both variables are set, since StartSession takes the
  // sysop's line from ctx.lineSettings.
  ctx.lineSettings = platform::ReadLineSettings(env);
  for (const char* port : {"COM0:", "LOCAL"}) {
    SCOPED_TRACE(port);
    WriteDoorSys(port);
    EXPECT_FALSE(Ends([&] { StartSession(ctx); }));
    EXPECT_FALSE(record.localMode);
    EXPECT_EQ(line.lastChoice.in, 3) << "the line the sysop named";
    EXPECT_EQ(record.comPort, 0) << "the port as the drop file gives it";
  }
  // The command line's LOCAL still means the sysop at the console.
  line = testing::FakeLine{};
  // ctx.lineSettings still names fd:3, so this shows that LOCAL outranks it. The fresh FakeLine
  // starts its count of opens at zero again; the rounds above would otherwise spoil the check
  // below.
  ctx.commandLine = "LOCAL";
  EXPECT_FALSE(Ends([&] { StartSession(ctx); }));
  EXPECT_TRUE(record.localMode);
  EXPECT_EQ(line.opens, 0);
}

TEST_F(StartSessionTest, DeadFossilDriverEndsWithTheClosingScreen) {
  WriteFile("DALWICK.CFG", dir + "/DOOR.SYS\r\nBBS\r\nSam\r\nSysop\r\n");
  WriteDoorSys();
  ctx.commandLine = "DALWICK.CFG /FD";
  line.openFailure = "no FOSSIL driver answers";
  // With /FD a failed open ends with status 0 and a text sent down the caller's line; without it,
  // the next test expects status 1 and a message for the sysop.
  EXPECT_EQ(Ends([&] { StartSession(ctx); }), 0);
  EXPECT_NE(line.received.find("Fossil driver not initialized!"), std::string::npos);
  EXPECT_NE(line.received.find("reloads."), std::string::npos);
  EXPECT_GE(clock.slept, std::chrono::seconds(4));
}

TEST_F(StartSessionTest, ALineThatWouldNotOpenIsShownToTheSysopAndEndsTheDoor) {
  WriteFile("DALWICK.CFG", dir + "/DOOR.SYS\r\nBBS\r\nSam\r\nSysop\r\n");
  WriteDoorSys();
  line.openFailure = "/dev/ttyS0: No such file or directory";
  EXPECT_EQ(Ends([&] { StartSession(ctx); }), 1);
  // The message joins the chosen device, where that choice came from, and the text of the failure.
  // The device appears twice because the failure text here begins with it.
  EXPECT_EQ(messages.lines,
            std::vector<std::string>{"dalwick: caller's line: the device /dev/ttyS0 (COM1 of the "
                                     "drop file): /dev/ttyS0: No such file or directory"});
  // find counts from zero, hence 20 for column 21.
  EXPECT_EQ(screen.RowText(10).find("/dev/ttyS0: No such file or directory"),
            20u);  // centred: column 21
  EXPECT_GE(clock.slept, std::chrono::seconds(1));
  EXPECT_FALSE(ctx.running) << "nothing to write back";
}

// The numbered errors, 53 and 54, are also written to the error log; the two configuration
// mistakes are only shown and reported. Every case has to end before the port is opened.
TEST_F(StartSessionTest, ConfigurationFailures) {
  struct Case {
    const char* name;
    std::string commandLine, config;
    bool writeConfig;
    std::string shown;
    bool errorLogged;
    std::string stderrLine;  // what the host's log gets
  } cases[] = {
      {"no configuration file named", "", "", false, "No Configuration file has been specified!",
       false, "dalwick: no configuration file named on the command line"},
      {"configuration file missing", "NOSUCH.CFG", "", false, "File not found", true,
       "dalwick: error 53 (File not found) reading the configuration file NOSUCH.CFG"},
      {"drop file of an unknown kind", "DALWICK.CFG", "C:\\BBS\\EXITINFO.BBS\r\nBBS\r\n", true,
       "Configuration error!", false,
       "dalwick: configuration error: the drop file C:\\BBS\\EXITINFO.BBS is none of USERS.SYS"},
      {"drop file missing", "DALWICK.CFG", "/nonexistent/DOOR.SYS\r\nBBS\r\n", true,
       "File not found", true, "dalwick: error 53 (File not found) at location "},
      {"drop file a FIFO", "DALWICK.CFG", dir + "/fifo/DOOR.SYS\r\nBBS\r\n", true, "Bad File Mode",
       true, "dalwick: error 54 (Bad File Mode) at location "},
  };
  std::filesystem::create_directory(dir + "/fifo");
  // A plain open of a FIFO for reading waits until a writer comes, and none does here. The door
  // must therefore refuse it with error 54 instead of hanging.
  ASSERT_EQ(mkfifo((dir + "/fifo/DOOR.SYS").c_str(), 0600), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // What an earlier case left behind must not decide this one: the missing configuration file
    // leaves a log, and the unknown drop file right after it expects none. The screen and the
    // messages are cleared for the same reason.
    std::filesystem::remove(dir + "/TOLVANE.ERR");
    screen.Clear(0x07);
    if (c.writeConfig) WriteFile("DALWICK.CFG", c.config);
    ctx.commandLine = c.commandLine;
    messages.lines.clear();
    EXPECT_TRUE(Ends([&] { StartSession(ctx); }));
    // An ASSERT, because the next line reads messages.lines[0], which does not exist if nothing
    // was reported. A failure here leaves the whole test, so the remaining cases do not run.
    ASSERT_EQ(messages.lines.size(), 1u);
    EXPECT_NE(messages.lines[0].find(c.stderrLine), std::string::npos) << messages.lines[0];
    EXPECT_TRUE(ScreenShows(screen, c.shown));
    EXPECT_EQ(std::filesystem::exists(dir + "/TOLVANE.ERR"), c.errorLogged);
    EXPECT_EQ(line.opens, 0);
  }
}

}  // namespace
}  // namespace dalwick::session
