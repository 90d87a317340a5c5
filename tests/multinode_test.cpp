// 64 built doors at once on one machine, sharing the door folder and one
// PCBoard users file: every node's file arrives whole, the shared log gets
// exactly one whole line per node, no error is logged and every users-file
// record is its own node's.
#include <gtest/gtest.h>

#include "tests/harness/multinode.h"
#include "tests/support/programs.h"

namespace dalwick::testing {
namespace {

TEST(ManyNodes, SixtyFourDoorsShareTheirFilesWithoutLosingAByte) {
  const harness::MultiNodeResult result =
      harness::RunDoorsAtOnce({.nodes = 64, .fileBytes = 128 * 1024, .binDir = BinDir()});
  for (const std::string& problem : result.problems) ADD_FAILURE() << problem;
}

}  // namespace
}  // namespace dalwick::testing
