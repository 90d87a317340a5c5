// dszlrz: the protocol driver the door runs as DSZ. It takes the DSZ command
// line "port N sx|sb|sz PATH" and runs lrzsz's sx (Xmodem), sb (Ymodem) or sz
// (Zmodem) on its own standard input and output, which the door has made the
// caller's line; lrzsz's exit status is its own.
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

  // "--" first: a file whose name starts with "-" is still a file.
  char quiet[] = "-q";
  char endOfOptions[] = "--";
  char* args[] = {const_cast<char*>(program), quiet, endOfOptions, argv[4], nullptr};
  execvp(program, args);
  std::fprintf(stderr, "dszlrz: cannot run %s: %s\n", program, std::strerror(errno));
  return 127;
}
