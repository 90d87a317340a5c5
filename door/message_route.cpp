// Where the door's one-line messages go.
#include "door/message_route.h"

#include "console/error_log.h"

namespace dalwick::door {

std::string MessageRoute::Text() const {
  return toLog() ? logPath + " (" + why + ")" : "standard error";
}

// main asks twice, the second time with the line's handles filled in, which may change the answer.
MessageRoute RouteMessages(const platform::ErrorOutput& where, const platform::Environment& env,
                           const platform::FileNames& files) {
  MessageRoute route;
  route.why = platform::ErrorOutputMayBeTheCallers(where);
  // Unset and empty count the same; a set value is used as it stands, without HostPath.
  const std::string setting = env.Get("DALWICK_MESSAGE_LOG").value_or("");
  route.logPath = setting.empty() ? files.HostPath(console::kErrorLogName) : setting;
  return route;
}

}  // namespace dalwick::door
