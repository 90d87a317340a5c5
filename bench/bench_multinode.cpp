// 64 doors at once on one machine, sharing DALWICK.DAT, DALWICK.LOG,
// TOLVANE.ERR and one PCBoard users file, each delivering its own file by
// Zmodem and writing its record back, against 64 bare sz-to-rz pairs on the
// same files in the same run. Prints wall and CPU time of both and fails
// when a check of the nodes' files does not hold.
//
//   bench_multinode [nodes=64] [kilobytes=1024] [rounds=3]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/harness/multinode.h"

int main(int argc, char** argv) {
  using namespace dalwick::harness;
  SetProgramName("bench_multinode");
  MultiNodeOptions options{
      .nodes = argc > 1 ? std::atoi(argv[1]) : 64,
      .fileBytes = (argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1024) * 1024,
      .binDir = BinDir()};
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  std::vector<double> doorWall, doorCpu, bareWall, bareCpu;
  for (int round = 0; round < rounds; ++round) {
    const MultiNodeResult doors = RunDoorsAtOnce(options);
    for (const std::string& problem : doors.problems) std::fprintf(stderr, "%s\n", problem.c_str());
    if (!doors.problems.empty()) Fail("the doors' checks failed");
    const MultiNodeResult bare = RunBarePairsAtOnce(options);
    for (const std::string& problem : bare.problems) std::fprintf(stderr, "%s\n", problem.c_str());
    if (!bare.problems.empty()) Fail("the bare pairs failed");
    doorWall.push_back(doors.wallSeconds);
    doorCpu.push_back(doors.cpuSeconds);
    bareWall.push_back(bare.wallSeconds);
    bareCpu.push_back(bare.cpuSeconds);
  }
  std::printf("%d nodes, %zu KiB each, medians of %d rounds\n", options.nodes,
              options.fileBytes / 1024, rounds);
  std::printf("  doors (whole visits): wall %.2f s, CPU %.2f s\n", Median(doorWall),
              Median(doorCpu));
  std::printf("  bare sz -> rz pairs:  wall %.2f s, CPU %.2f s\n", Median(bareWall),
              Median(bareCpu));
  std::printf("  ratio doors/bare:     wall %.2f, CPU %.2f\n", Median(doorWall) / Median(bareWall),
              Median(doorCpu) / Median(bareCpu));
  return 0;
}
