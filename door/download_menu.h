// The download menu: the protocol choice, the DSZ run and the delivery log.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/offered_file.h"
#include "platform/base/clock.h"
#include "platform/process/process.h"
#include "session/session_context.h"

namespace dalwick::door {

/// What the door needs beyond the session: the program run as DSZ and how to run it.
struct DoorParts {
  platform::ProcessRunner& runner;
  std::string dszProgram;
  /// Runs once start-up has read the drop file (the node's number is known).
  std::function<void()> sessionStarted{};
};

/// The DSZ command line as words: the program, "port", the port number, the
/// protocol's command word and the file path as one word of its own.
std::vector<std::string> DszCommand(std::string_view dszProgram, int comPort,
                                    std::string_view commandWord, std::string_view filePath);

/// The delivery log line, with its CR LF.
std::string DeliveryLogLine(std::string_view userName, std::string_view filePath,
                            const platform::LocalTime& when);

/// The flagged file as the caller is offered it: its path as flagged and
/// what that path led to when the flag was shown (when anything was there).
struct Offer {
  std::string filePath;
  std::optional<FileIdentity> identity;
};

/// The offer of `filePath`, as its path leads now.
Offer OfferOf(const session::SessionContext& ctx, const std::string& filePath);

/// Shows the menu until the caller quits (the farewell) or the prompt times
/// out; each transfer that ends well is logged to DALWICK.LOG. Only the
/// offered file is sent. Never returns.
[[noreturn]] void DownloadMenu(session::SessionContext& ctx, DoorParts& parts, const Offer& offer);

/// The farewell line, a second's pause and the end of the session.
[[noreturn]] void Farewell(session::SessionContext& ctx);

}  // namespace dalwick::door
