// `dalwick attach`: list the running nodes, or watch one on this terminal.
#include "door/attach_command.h"

#include <cstdio>

#include "platform/attach/attach_socket.h"
#include "platform/attach/attach_viewer.h"
#include "platform/process/process.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_shell.h"

namespace dalwick::door {
namespace {

namespace attach = platform::attach;

// How long a door may take to answer: it serves its socket between prompts,
// not during a transfer or a pause.
constexpr std::chrono::seconds kListPatience{2};
// Longer than the list's limit because only one door is waited for here. ListNodes opens its
// sockets one after another, so its limit adds up: five silent doors can take ten seconds.
constexpr std::chrono::seconds kViewPatience{60};

// The five-digit limit keeps std::stoi in AttachTarget within range: 99999 is the largest number
// it gets, and "123456" is taken as a path instead.
bool AllDigits(const std::string& word) {
  return !word.empty() && word.size() <= 5 &&
         word.find_first_not_of("0123456789") == std::string::npos;
}

// Text already at or over the width comes back uncut and pushes the later columns right, so
// callers shorten it first.
std::string Pad(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Returns 1 when the link or the terminal can't be had, and 0 once the view has run, whether the
// viewer detached or the door ended.
int View(const std::string& path, const std::vector<uid_t>& named, const platform::Environment& env,
         platform::Diagnostics& messages) {
  attach::ViewerLink link = attach::ViewerLink::Open({
      .path = path,
      .mode = attach::kModeView,
      .patience = kViewPatience,
      .doors = attach::DoorUsersFor(path, named),
      .waiting =
          [&] {
            messages.Say("dalwick attach: waiting for the door behind " + path + " to answer...");
          },
  });
  if (!link.Ok()) {
    messages.Say("dalwick attach: " + link.Error());
    return 1;
  }
  const int node = link.Info().node;
  // Declared outside the block so that it outlives the terminal session, which must be gone before
  // the closing line goes to stdout.
  attach::ViewEnd end;
  {
    platform::TerminalSession terminal(env, /*useStdio=*/false, messages);
    if (terminal.Headless()) {
      messages.Say("dalwick attach: needs a terminal (TERM unset, unknown or dumb, or no tty)");
      return 1;
    }
    // F5 from here: the sysop's shell in this terminal, the caller waiting.
    platform::PosixProcessRunner runner;
    platform::TerminalShell shell(terminal, runner, env);
    end =
        attach::RunView(link, *terminal.Renderer(), terminal.Keyboard(), [&] { shell.RunShell(); });
  }
  if (end == attach::ViewEnd::kDetached) {
    std::printf("Detached from node %d; the caller's session goes on.\n", node);
  } else {
    std::printf("Node %d: the door has ended.\n", node);
  }
  return 0;
}

}  // namespace

std::string AttachTarget(const std::string& word, const platform::Environment& env) {
  // "7" and "007" both mean node 7, while "./7" names a socket file.
  if (AllDigits(word)) return attach::SocketPath(attach::SocketFolder(env), std::stoi(word));
  return word;
}

std::vector<ListedNode> ListNodes(const platform::Environment& env,
                                  const std::vector<uid_t>& named) {
  std::vector<ListedNode> nodes;
  for (const std::string& path : attach::SocketsIn(attach::SocketFolder(env))) {
    attach::ViewerLink link =
        attach::ViewerLink::Open({.path = path,
                                  .mode = attach::kModeList,
                                  .patience = kListPatience,
                                  .doors = attach::DoorUsersFor(path, named)});
    // The order of the tests decides the entry: an answer gives full info, an untrusted server
    // only its user, a door reached but silent neither. A socket that fits none of these is left
    // out of the list.
    if (link.Ok()) {
      nodes.push_back({.path = path, .info = link.Info()});
    } else if (link.Untrusted()) {
      nodes.push_back({.path = path, .info = std::nullopt, .untrustedUser = link.ServedBy()});
    } else if (link.Reached()) {
      nodes.push_back({.path = path, .info = std::nullopt});
    }
  }
  return nodes;
}

std::string FormatNodeList(const std::vector<ListedNode>& nodes, const std::string& folder) {
  if (nodes.empty()) return "No running nodes in " + folder + ".\n";
  std::string out = "Node  Caller                    Time left  Viewer\n";
  for (const ListedNode& node : nodes) {
    // Tested before the info, which is empty for these entries too; the other way round they would
    // be listed as busy.
    if (!node.untrustedUser.empty()) {
      out += "      (served by " + node.untrustedUser + ", not trusted) " + node.path + "\n";
      continue;
    }
    if (!node.info) {
      out += "      (busy, not answering)     " + node.path + "\n";
      continue;
    }
    std::string number = std::to_string(node.info->node);
    // Right-aligns the number in four columns, so node 12 gets two blanks before it. The size test
    // keeps the unsigned subtraction from wrapping on longer numbers.
    out += std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') + number + "  ";
    // At most 25 characters in a column of 26 leave a blank before the time.
    out +=
        Pad(node.info->callerName.empty() ? "(starting)" : node.info->callerName.substr(0, 25), 26);
    out += Pad(std::to_string(node.info->timeLeft) + " min", 11);
    out += node.info->viewerAttached ? "attached" : "-";
    out += "\n";
  }
  return out;
}

// Returns 2 for wrong arguments, otherwise 0 for a list or View's result. `--user` may be repeated
// and stand before or after the target; every other word counts as a target, even one that looks
// like an option.
int RunAttachCommand(const std::vector<std::string>& args, const platform::Environment& env,
                     platform::Diagnostics& messages) {
  std::vector<uid_t> named;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--user") {
      words.push_back(args[i]);
      continue;
    }
    // The bounds test comes first, so a trailing `--user` ends in the same error as an unknown
    // user.
    const std::optional<uid_t> user =
        i + 1 < args.size() ? attach::FindUser(args[i + 1]) : std::nullopt;
    if (!user) {
      messages.Say("dalwick attach: --user needs a user of this system" +
                   (i + 1 < args.size() ? ": no user " + args[i + 1] : std::string()));
      return 2;
    }
    named.push_back(*user);
    // Steps over the user's name, which would otherwise be taken as the target.
    ++i;
  }
  if (words.size() > 1) {
    messages.Say("Usage: dalwick attach [--user USER]... [NODE | SOCKET-PATH]");
    return 2;
  }
  if (words.empty()) {
    std::fputs(FormatNodeList(ListNodes(env, named), attach::SocketFolder(env)).c_str(), stdout);
    return 0;
  }
  return View(AttachTarget(words[0], env), named, env, messages);
}

}  // namespace dalwick::door
