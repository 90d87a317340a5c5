// Many nodes at once: doors sharing one door folder (DALWICK.DAT,
// DALWICK.LOG, TOLVANE.ERR) and one PCBoard users file, each delivering its
// own file by Zmodem to its own caller, against as many bare sz-to-rz pairs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace dalwick::harness {

/// How many nodes run at once and how big each node's file is.
struct MultiNodeOptions {
  int nodes = 64;
  std::size_t fileBytes = 256 * 1024;
  std::filesystem::path binDir;  // where dalwick and dszlrz are
};

/// What one run of all nodes cost and what it found wrong.
struct MultiNodeResult {
  double wallSeconds = 0;
  double cpuSeconds = 0;              // user + system of every program run
  std::vector<std::string> problems;  // empty when every check held
};

/// Runs `nodes` doors at once, one caller each (PCBOARD.SYS on node folder
/// N, found through %PCBNODE% in one shared configuration), then checks every
/// received file byte for byte, DALWICK.LOG (one whole line per node, none
/// torn), TOLVANE.ERR (empty) and every users-file record.
MultiNodeResult RunDoorsAtOnce(const MultiNodeOptions& options);

/// Runs `nodes` bare sz-to-rz pairs at once on socket pairs, the same files.
MultiNodeResult RunBarePairsAtOnce(const MultiNodeOptions& options);

}  // namespace dalwick::harness
