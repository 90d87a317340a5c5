// `dalwick attach`: the sysop watching a running node from any terminal.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/attach/attach_protocol.h"
#include "platform/base/diagnostics.h"
#include "platform/base/environment.h"

namespace dalwick::door {

/// The socket `dalwick attach WORD` means: a node number names
/// dalwick-node<N>.sock in the attach folder; anything else is a path.
std::string AttachTarget(const std::string& word, const platform::Environment& env);

/// One running node as the list shows it.
struct ListedNode {
  std::string path;
  std::optional<platform::attach::NodeInfo> info;  // nullopt: the door did not answer
  std::string untrustedUser{};  // who serves it, when that is no user a viewer trusts
};

/// The nodes whose doors answer in the attach folder (a socket nobody answers,
/// left by a killed door, is left out); only the doors of the folder's owner,
/// this user and the `named` users are asked about their node.
std::vector<ListedNode> ListNodes(const platform::Environment& env,
                                  const std::vector<uid_t>& named = {});

/// The list as printed: a heading and a line per node, or a line saying there is none.
std::string FormatNodeList(const std::vector<ListedNode>& nodes, const std::string& folder);

/// Runs `dalwick attach [--user USER]... [N | PATH]` (`args` are the words
/// after "attach"); returns the exit code.
int RunAttachCommand(const std::vector<std::string>& args, const platform::Environment& env,
                     platform::Diagnostics& messages);

}  // namespace dalwick::door
