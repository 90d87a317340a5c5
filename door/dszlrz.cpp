// dszlrz: the protocol driver the door runs as DSZ. It takes the DSZ command
// line "port N sx|sb|sz PATH" and runs lrzsz's sx (Xmodem), sb (Ymodem) or sz
// (Zmodem) for the caller's line, which the door has made its standard input
// and output; lrzsz's exit status is its own.
//
// lrzsz writes straight to the line but reads it through a socket pair
// relayed here: as it ends, sz flushes the terminal on its standard input,
// and on the caller's line that throws away the "OO" that closes a Zmodem
// session, so the caller's rz repeats its ZFIN header, which then reaches the
// door's menu as keys. On a socket the flush does nothing and every byte goes
// out; the sending direction, where the data flows, costs no extra copy.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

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
  return 2;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies what the caller sends (the line's input, fd 0) to the sender's
// socket until the sender has closed its end; a caller who hangs up ends the
// sender's input.
void Relay(int sender) {
  static char buffer[1 << 16];
  bool lineOpen = true;
  for (;;) {
    pollfd fds[2] = {{sender, POLLIN, 0}, {0, static_cast<short>(lineOpen ? POLLIN : 0), 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) {
      // The sender never writes to its input: readable means it is gone.
      const ssize_t n = read(sender, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
    }
    if (lineOpen && fds[1].revents != 0) {
      const ssize_t n = read(0, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || !WriteAll(sender, buffer, static_cast<std::size_t>(n))) {
        lineOpen = false;
        shutdown(sender, SHUT_WR);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || Lower(argv[1]) != "port" || !IsNumber(argv[2])) return Usage();
  const std::string command = Lower(argv[3]);
  // Only the three senders: the command word never names any other program.
  const char* program = nullptr;
  if (command == "sx") program = "sx";
  if (command == "sb") program = "sb";
  if (command == "sz") program = "sz";
  if (program == nullptr || argv[4][0] == '\0') return Usage();
  signal(SIGPIPE, SIG_IGN);

  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    std::fprintf(stderr, "dszlrz: no socket pair: %s\n", std::strerror(errno));
    return 127;
  }
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "dszlrz: cannot start %s: %s\n", program, std::strerror(errno));
    return 127;
  }
  if (child == 0) {
    dup2(pair[1], 0);  // standard output stays the caller's line
    signal(SIGPIPE, SIG_DFL);
    // "--" first: a file whose name starts with "-" is still a file.
    char quiet[] = "-q";
    char endOfOptions[] = "--";
    char* args[] = {const_cast<char*>(program), quiet, endOfOptions, argv[4], nullptr};
    execvp(program, args);
    std::fprintf(stderr, "dszlrz: cannot run %s: %s\n", program, std::strerror(errno));
    _exit(127);
  }
  close(pair[1]);
  Relay(pair[0]);
  close(pair[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
