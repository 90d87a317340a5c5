// dszlrz: the protocol driver the door runs as DSZ. It takes the DSZ command
// line "port N sx|sb|sz PATH" and runs lrzsz's sx (Xmodem), sb (Ymodem) or sz
// (Zmodem) for the caller's line, which the door has made its standard input
// and output.
//
// On a socket the sender has the line to itself, and so have sx and sb on a
// terminal line. sz on a terminal line (a serial port, a pty) writes straight
// to the line but reads it through a socket pair relayed here: as it ends, sz
// flushes the terminal on its standard input, which on the caller's line
// would throw away the "OO" that closes a Zmodem session. A receiver on a pty
// that flushes its terminal as it exits throws away its own last ACK (on any
// line: a terminal program that runs lrzsz on a pty of its own does it on a
// socket too), so the sender would wait a minute for it: sx and sb closing
// the file once it is all on the line show that the receiver has taken the
// last block, as does sb's own report that a Ymodem batch is closing.
//
// The file is opened once, here or by the door (which hands the descriptor
// over), and checked on that descriptor; the sender reads that same open file
// through a link in a private folder, under the file's own name, so a file
// swapped in at the path meanwhile is never what goes out.
//
// While the sender runs the adapter sleeps in poll(): on the caller's line
// (a hang-up ends the sender), the sender's error output (its progress, passed
// on as progress lines), and signals. A transfer on which nothing has moved
// for the idle limit is stopped. A file the receiver skipped is no delivery.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "common/program_options.h"
#include "driver/held_file.h"
#include "driver/line_relay.h"
#include "driver/lrzsz_output.h"
#include "driver/sender_process.h"
#include "driver/sent_file.h"
#include "driver/written_bytes.h"
#include "platform/base/signals.h"
#include "platform/base/unique_fd.h"
#include "platform/process/transfer_progress.h"

namespace {

using namespace dalwick;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Exit statuses of the adapter's own (beside the sender's).
constexpr int kUsage = 2;
constexpr int kNotSendable = 3;
constexpr int kHungUp = 4;
constexpr int kIdleStopped = 5;
constexpr int kSkipped = 6;
constexpr int kCannotStart = 127;

// How long a sender may go on once the receiver has the whole file and its
// last answer is all that is missing.
constexpr auto kClosingLimit = seconds(3);
// How long a sender may still end on its own after the caller's line closed.
constexpr auto kHangUpGrace = milliseconds(200);
// sz's first header ("rz\r**\x18B00..."), written before the receiver
// answers: not a byte of the file.
constexpr std::uint64_t kZmodemOpening = 64;
// What the bytes written tell of the file is a block short at most (the
// framing's share is an estimate, the last block padded).
constexpr std::uint64_t kBlockSlack = 128;
// Progress lines at most this often.
constexpr auto kProgressEvery = milliseconds(250);
// A transfer on which nothing has moved this long after the start has no
// receiver yet: the caller is told how to start one (DSZLRZ_WAIT_NOTE).
constexpr auto kNoteAfter = seconds(5);

constexpr const char* kHelp =
    "Usage: dszlrz port N sx|sb|sz PATH   send PATH over standard input and output\n"
    "       dszlrz -h | --help | -V | --version\n"
    "\n"
    "The DSZ command line as dalwick gives it: sx is Xmodem, sb Ymodem, sz Zmodem,\n"
    "run with lrzsz. N is accepted and not used: the line is standard input and\n"
    "output. DSZLRZ_FILE_FD=N sends the file open on descriptor N (PATH gives\n"
    "its name); DSZLRZ_PROGRESS_FD=N writes progress lines to descriptor N;\n"
    "DSZLRZ_IDLE_LIMIT=S stops a transfer on which nothing moved for S seconds\n"
    "(default 60); DSZLRZ_WAIT_NOTE=TEXT is written to the line when nothing\n"
    "has moved 5 s after the start. Exit 0 only for a file the receiver took\n"
    "(a skipped one is 6). See dszlrz(1).\n";

std::string Lower(const char* text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsNumber(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  }
  return true;
}

int Usage() {
  std::fputs("usage: dszlrz port N sx|sb|sz PATH\n", stderr);
  return kUsage;
}

std::optional<long> EnvNumber(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || !IsNumber(text) || std::strlen(text) > 9) return std::nullopt;
  return std::atol(text);
}

struct Command {
  const char* program;
  driver::Protocol protocol;
  const char* name;  // for the progress line
};

std::optional<Command> CommandFor(const std::string& word) {
  // Only the three senders: the command word never names any other program.
  if (word == "sx") return Command{"sx", driver::Protocol::kXmodem, "xmodem"};
  if (word == "sb") return Command{"sb", driver::Protocol::kYmodem, "ymodem"};
  if (word == "sz") return Command{"sz", driver::Protocol::kZmodem, "zmodem"};
  return std::nullopt;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The caller's hang-up as poll shows it.
bool HungUp(short revents) {
  return (revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0;
}

// Tells the caller's receiver to give up, as lrzsz does.
void CancelReceiver() {
  WriteAll(1, platform::kCancelReceiver);
}

class Transfer {
 public:
  Transfer(const Command& command, std::string path, driver::SentFile& file)
      : command_(command),
        path_(std::move(path)),
        file_(file),
        output_(command.protocol, file.size()),
        heldFile_(file.device(), file.inode(), file.fd()) {
    progress_.protocol = command.name;
    progress_.total = file.size();
    progress_.file = path_;
    if (const char* note = std::getenv("DSZLRZ_WAIT_NOTE")) waitNote_ = note;
    progressFd_ = static_cast<int>(EnvNumber("DSZLRZ_PROGRESS_FD").value_or(-1));
    idleLimit_ = seconds(std::max(1L, EnvNumber("DSZLRZ_IDLE_LIMIT").value_or(60)));
  }

  int Run() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int sig : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&signals, sig);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    signalFd_.Reset(signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!signalFd_) return Fail("no signal descriptor");

    int relayEnds[2] = {-1, -1};
    // Relayed on a terminal line for Zmodem only (its "OO"): a relay is one
    // more hop for every answer of the receiver, which Xmodem waits for after
    // each block. sx and sb read the line themselves; their closing rules need
    // only what they report and what they hold open.
    const bool onTerminal = isatty(0) != 0;
    const bool relayed = onTerminal && command_.protocol == driver::Protocol::kZmodem;
    if (relayed && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, relayEnds) != 0) {
      return Fail("no socket pair");
    }
    platform::UniqueFd relayToCaller(relayEnds[0]);
    platform::UniqueFd relayToSender(relayEnds[1]);
    // lrzsz reports every block on its error output, which costs it a write
    // each time: only where the closing rules need it (Xmodem and Ymodem on a
    // terminal line); elsewhere the progress is told from what it has written.
    verbose_ = onTerminal && command_.protocol != driver::Protocol::kZmodem;
    const std::string& senderPath = file_.SenderPath();
    if (senderPath.empty()) {
      CancelReceiver();
      return Fail("no private folder for the file");
    }
    driver::SenderProcess sender({.program = command_.program,
                                  .path = senderPath,
                                  .file = file_.fd(),
                                  .input = relayed ? relayToSender.get() : 0,
                                  .verbose = verbose_});
    // The sender holds its own copy: the relay sees its end when it ends.
    relayToSender.Reset();
    if (!sender.started()) {
      CancelReceiver();
      return kCannotStart;
    }
    written_.emplace(sender.pid(), driver::LineBytesPerFileByte(command_.protocol, file_.fd()),
                     command_.protocol == driver::Protocol::kZmodem ? kZmodemOpening : 0);
    std::optional<driver::Pump> fromCaller;
    if (relayed) fromCaller.emplace(0, relayToCaller.get());

    lastActivity_ = Clock::now();
    noteAt_ = lastActivity_ + kNoteAfter;
    EmitProgress(lastActivity_);
    bool watchLine = true;
    std::optional<int> result;  // the adapter's own verdict, else the sender's status
    while (!sender.ended() || sender.errorOutput() >= 0) {
      const Clock::time_point now = Clock::now();
      // While the sender runs its error output is read at each wake, not
      // when it is written; after its end, until it is closed.
      pollfd fds[3] = {{signalFd_.get(), POLLIN, 0},
                       {sender.ended() ? sender.errorOutput() : -1, POLLIN, 0},
                       {-1, 0, 0}};
      if (watchLine && !sender.ended()) {
        fds[2].fd = 0;
        fds[2].events = fromCaller ? POLLIN : POLLRDHUP;
      }
      // Once the sender has ended only its last words are read.
      const int timeout = sender.ended() ? 200 : TimeoutMs(now, sender);
      const int ready = poll(fds, 3, timeout);
      if (ready < 0 && errno != EINTR) return Fail("poll failed");
      if (ready == 0 && sender.ended()) break;

      if (fds[0].revents & POLLIN) {
        signalfd_siginfo info{};
        while (read(signalFd_.get(), &info, sizeof info) == sizeof info) {
          if (info.ssi_signo == SIGCHLD) continue;
          if (!result) result = 128 + static_cast<int>(info.ssi_signo);
          sender.Stop();
        }
      }
      sender.Reap();
      ReadSenderOutput(sender);
      if (fds[2].revents != 0) {
        bool gone = HungUp(fds[2].revents) && !(fds[2].revents & POLLIN);
        if (fromCaller && (fds[2].revents & POLLIN)) {
          const std::string_view bytes = fromCaller->Move();
          // A sender that has just ended no longer reads: that is not the caller.
          if (fromCaller->ended() == driver::Pump::End::kFrom) gone = true;
          if (fromCaller->ended() == driver::Pump::End::kTo) watchLine = false;
          if (!bytes.empty()) lastActivity_ = Clock::now();
        }
        if (gone) {
          watchLine = false;
          hungUpAt_ = Clock::now();
        }
      }
      if (sender.ended()) continue;
      const Clock::time_point after = Clock::now();
      // A receiver that is done closes the line as the sender takes its last
      // answer: the sender that ends at once has ended on its own.
      if (hungUpAt_ && after - *hungUpAt_ >= kHangUpGrace && !sender.stopping()) {
        std::fputs("dszlrz: the caller hung up\n", stderr);
        if (!result) result = kHungUp;
        sender.Stop();
      }
      if (!closingSince_ && (output_.BatchClosing() || LastBlockTaken(sender))) {
        closingSince_ = after;
      }
      if (closingSince_ && after - *closingSince_ >= kClosingLimit && !sender.stopping()) {
        // The receiver has acknowledged the whole file; only its answer to
        // the closing block or EOT is missing, and it is not coming.
        if (!result) result = 0;
        sender.Stop();
      }
      if (after - lastActivity_ >= idleLimit_ && !sender.stopping()) {
        std::fprintf(stderr, "dszlrz: nothing moved for %lld s: transfer stopped\n",
                     static_cast<long long>(idleLimit_.count()));
        if (!result) result = kIdleStopped;
        sender.Stop();
      }
      sender.Escalate(after);
      if (after - lastProgress_ >= kProgressEvery) {
        // Short of the whole file until the sender has ended well.
        if (!verbose_ && progress_.total > 0) {
          Advance(std::min(written_->Sent().value_or(0), progress_.total - 1), after);
        }
        if (progressDirty_) EmitProgress(after);
        lastProgress_ = after;
      }
      if (!noteWritten_ && after >= noteAt_) {
        noteWritten_ = true;
        // Not a byte of the file out: the caller's terminal has not started
        // its download (a caller whose terminal has none sees the sender's
        // first header and nothing else).
        if (!firstByte_ && !waitNote_.empty()) WriteAll(1, waitNote_);
      }
    }
    sender.Reap();
    // A sender that ended well has sent it all.
    if (sender.status() == 0 && result.value_or(0) == 0) Advance(progress_.total, Clock::now());
    if (progressDirty_) EmitProgress(Clock::now());
    if (result) return *result;
    // sz ends well for a file the receiver skipped; the caller has no file from us.
    if (output_.Skipped()) {
      std::fputs("dszlrz: the receiver skipped the file\n", stderr);
      return kSkipped;
    }
    // A sender that failed as the line went is the caller's hang-up.
    if (hungUpAt_ && sender.status() != 0) {
      std::fputs("dszlrz: the caller hung up\n", stderr);
      return kHungUp;
    }
    return sender.status();
  }

 private:
  int Fail(const char* what) {
    std::fprintf(stderr, "dszlrz: %s: %s\n", what, std::strerror(errno));
    return kCannotStart;
  }

  int TimeoutMs(Clock::time_point now, const driver::SenderProcess& sender) const {
    Clock::time_point next = lastActivity_ + idleLimit_;
    if (closingSince_) next = std::min(next, *closingSince_ + kClosingLimit);
    if (hungUpAt_) next = std::min(next, *hungUpAt_ + kHangUpGrace);
    if (auto at = sender.EscalateAt()) next = std::min(next, *at);
    next = std::min(next, lastProgress_ + kProgressEvery);
    if (!noteWritten_) next = std::min(next, noteAt_);
    const auto ms = std::chrono::duration_cast<milliseconds>(next - now).count();
    return static_cast<int>(std::clamp<long long>(ms + 1, 0, 60'000));
  }

  // Everything the sender has said so far.
  void ReadSenderOutput(driver::SenderProcess& sender) {
    char buffer[65536];
    while (sender.errorOutput() >= 0) {
      const ssize_t n = read(sender.errorOutput(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) break;
      if (n <= 0) {
        sender.CloseErrorOutput();
        break;
      }
      output_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    for (std::string& message : output_.TakeMessages()) {
      // The sender names the file by the link it was given: the sysop knows
      // it by its own path.
      const std::string& link = file_.SenderPath();
      for (std::size_t at = message.find(link); !link.empty() && at != std::string::npos;
           at = message.find(link, at + path_.size())) {
        message.replace(at, link.size(), path_);
      }
      WriteAll(2, message + "\n");
    }
    if (verbose_) Advance(output_.Sent(), Clock::now());
  }

  // The bytes sent are now `sent`: activity, and a progress line to come.
  void Advance(std::uint64_t sent, Clock::time_point now) {
    sent = std::min(sent, progress_.total);
    if (sent == progress_.sent) return;
    if (!firstByte_) {
      firstByte_ = now;
      sentAtFirst_ = progress_.sent;
    }
    progress_.sent = sent;
    lastActivity_ = now;
    progressDirty_ = true;
  }

  // sx and sb read the file's end and close it only once the receiver has
  // acknowledged the last block, before they send the EOT (and sb the block
  // that closes the batch), whose answers may never arrive. A sender that
  // has not opened the file yet holds it no more than one that is done with
  // it, nor does one that gave up: done is a sender that has put the whole
  // file on the line (or said the last block is out) and let it go.
  bool LastBlockTaken(const driver::SenderProcess& sender) const {
    if (command_.protocol == driver::Protocol::kZmodem) return false;
    const bool allOut =
        verbose_
            ? output_.LastBlockOut() || output_.BatchClosing()
            : progress_.total > 0 && written_->Sent().value_or(0) + kBlockSlack >= progress_.total;
    return allOut && !heldFile_.HeldBy(sender.pid());
  }

  void EmitProgress(Clock::time_point now) {
    progressDirty_ = false;
    if (progressFd_ < 0) return;
    if (firstByte_ && now > *firstByte_) {
      const double secs = std::chrono::duration<double>(now - *firstByte_).count();
      progress_.rate = static_cast<std::uint64_t>((progress_.sent - sentAtFirst_) / secs);
    }
    WriteAll(progressFd_, platform::FormatProgressLine(progress_));
  }

  Command command_;
  std::string path_;
  driver::SentFile& file_;
  bool verbose_ = false;
  driver::LrzszOutput output_;
  driver::HeldFile heldFile_;
  std::string waitNote_;
  Clock::time_point noteAt_{};
  bool noteWritten_ = false;
  std::optional<driver::WrittenBytes> written_;
  platform::TransferProgress progress_;
  int progressFd_ = -1;  // the door's, inherited: never closed here
  platform::UniqueFd signalFd_;
  seconds idleLimit_{60};
  Clock::time_point lastActivity_{};
  Clock::time_point lastProgress_{};
  std::optional<Clock::time_point> closingSince_;
  std::optional<Clock::time_point> hungUpAt_;
  std::optional<Clock::time_point> firstByte_;
  std::uint64_t sentAtFirst_ = 0;
  bool progressDirty_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // As the first word only, so a DSZ command line is never taken for one.
  if (argc >= 2) {
    if (const auto answer = common::AnswerUsage({.name = "dszlrz", .usage = kHelp}, argv[1])) {
      std::fputs(answer->out.c_str(), stdout);
      std::fputs(answer->err.c_str(), stderr);
      return answer->exitCode;
    }
  }
  if (argc != 5 || Lower(argv[1]) != "port" || !IsNumber(argv[2])) return Usage();
  const std::optional<Command> command = CommandFor(Lower(argv[3]));
  if (!command || argv[4][0] == '\0') return Usage();
  platform::IgnoreBrokenPipes();

  // Only a regular file: a FIFO or a device would hold the sender for ever.
  // The door's descriptor when it handed one over: the file it checked.
  std::optional<int> handed;
  if (std::getenv("DSZLRZ_FILE_FD") != nullptr) {
    handed = static_cast<int>(EnvNumber("DSZLRZ_FILE_FD").value_or(-1));
  }
  std::string why;
  std::optional<driver::SentFile> file = driver::SentFile::Open(argv[4], handed, why);
  if (!file) {
    std::fprintf(stderr, "dszlrz: %s: %s\n", argv[4], why.c_str());
    CancelReceiver();
    return kNotSendable;
  }
  return Transfer(*command, argv[4], *file).Run();
}
