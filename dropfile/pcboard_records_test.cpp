// Tests for the PCBoard binary records: field access as far as the record
// goes, and records rewritten in place under a lock, also by two processes at once.
#include "dropfile/pcboard_records.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dropfile/codec_rig.h"
#include "platform/files/file_names.h"
#include "platform/files/record_file.h"
#include "tests/support/fakes.h"

namespace dalwick::dropfile {
namespace {

using platform::ReadRecord;
using platform::WriteRecordInPlace;

// A temporary folder and a clock for the record files.
struct DropFileRig : testing::TempFolder {
  dalwick::testing::FakeClock clock{14, 30, 0};
};

TEST(BinaryRecord, ReadsLittleEndianFieldsAndBlanksPastTheEnd) {
  std::string bytes = std::string("\x34\x12\xFE\xFF\x78\x56\x34\x12", 8) + "AB";
  BinaryRecord record(bytes);
  EXPECT_EQ(record.Int16(0), 0x1234);
  EXPECT_EQ(record.Int16(2), -2);
  EXPECT_EQ(record.Int32(4), 0x12345678);
  EXPECT_EQ(record.Byte(2), 0xFE);
  // Past the end: texts are blanks, numbers zeros, a field cut by the end is partly there.
  EXPECT_EQ(record.Text(8, 4), "AB  ");
  EXPECT_EQ(record.Text(20, 3), "   ");
  EXPECT_EQ(record.Int16(9), 'B');
  EXPECT_EQ(record.Int32(100), 0);
  EXPECT_EQ(record.Byte(100), 0);
}

TEST(BinaryRecord, WritesLowBitsPaddedTextsAndNothingPastTheEnd) {
  std::string bytes(12, '\0');
  BinaryRecord record(bytes);
  record.SetInt16(0, 70000);  // keeps the low 16 bits: 70000 - 65536 = 4464
  EXPECT_EQ(record.Int16(0), 4464);
  record.SetInt16(2, -5);
  EXPECT_EQ(record.Int16(2), -5);
  record.SetByte(4, 300);  // keeps the low byte: 44
  EXPECT_EQ(record.Byte(4), 44);
  record.SetInt32(5, -2);
  EXPECT_EQ(record.Int32(5), -2);
  record.SetText(9, 5, "XY");  // cut by the end of the record: 3 bytes written
  EXPECT_EQ(bytes.size(), 12u);
  EXPECT_EQ(bytes.substr(9), "XY ");
  record.SetText(0, 2, "TOOLONG");
  EXPECT_EQ(bytes.substr(0, 2), "TO");
}

std::string Pattern(char c, std::size_t size = kPcbUserRecordSize) {
  return std::string(size, c);
}

TEST(ReadRecord, ReadsAsFarAsTheFileGoesAndRefusesRecordZero) {
  DropFileRig rig;
  rig.Write("USERS", Pattern('a') + Pattern('b') + Pattern('c', 150));
  const std::string path = rig.Path("USERS");
  EXPECT_EQ(ReadRecord(path, 2, kPcbUserRecordSize, {}, rig.clock), Pattern('b'));
  EXPECT_EQ(ReadRecord(path, 3, kPcbUserRecordSize, {.lock = true}, rig.clock), Pattern('c', 150));
  EXPECT_EQ(ReadRecord(path, 4, kPcbUserRecordSize, {}, rig.clock), "");
  for (long number : {0L, -1L}) {
    SCOPED_TRACE(number);
    try {
      ReadRecord(path, number, kPcbUserRecordSize, {}, rig.clock);
      ADD_FAILURE() << "read record " << number;
    } catch (const platform::FileFailure& failure) {
      EXPECT_EQ(failure.errNumber, 63);
    }
  }
  try {
    ReadRecord(rig.Path("NONE"), 1, kPcbUserRecordSize, {}, rig.clock);
    ADD_FAILURE() << "read a missing file";
  } catch (const platform::FileFailure& failure) {
    EXPECT_EQ(failure.errNumber, 53);
  }
}

TEST(WriteRecordInPlace, RewritesOnlyThatRecordInTheSameFile) {
  DropFileRig rig;
  rig.Write("USERS", Pattern('a') + Pattern('b') + Pattern('c', 150));
  const std::string path = rig.Path("USERS");
  struct stat before {};
  stat(path.c_str(), &before);
  WriteRecordInPlace(path, 2, kPcbUserRecordSize, Pattern('B'), {.lock = true}, rig.clock);
  // A short last record goes back at the length it had: the file does not grow.
  WriteRecordInPlace(path, 3, kPcbUserRecordSize, Pattern('C', 150), {.lock = true}, rig.clock);
  struct stat after {};
  stat(path.c_str(), &after);
  EXPECT_EQ(rig.Read("USERS"), Pattern('a') + Pattern('B') + Pattern('C', 150));
  EXPECT_EQ(before.st_ino, after.st_ino) << "the file was rewritten whole";
  // A record read empty (past the end) writes nothing.
  WriteRecordInPlace(path, 9, kPcbUserRecordSize, "", {.lock = true}, rig.clock);
  EXPECT_EQ(rig.Read("USERS").size(), 950u);
}

// A child holding a write lock on record 2 until told to let go.
struct LockHolder {
  explicit LockHolder(const std::string& path) {
    int ready[2], release[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release), 0);
    pid = fork();
    if (pid == 0) {
      close(ready[0]);
      close(release[1]);  // so that the parent closing its end lets this one go
      const int fd = open(path.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = kPcbUserRecordSize;
      lock.l_len = kPcbUserRecordSize;
      fcntl(fd, F_SETLKW, &lock);
      char c = 'r';
      (void)!write(ready[1], &c, 1);
      (void)!read(release[0], &c, 1);
      _exit(0);
    }
    char c;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);
    close(release[0]);
    releaseFd = release[1];
  }
  ~LockHolder() {
    close(releaseFd);
    waitpid(pid, nullptr, 0);
  }
  pid_t pid = -1;
  int releaseFd = -1;
};

TEST(WriteRecordInPlace, RetriesALockedRecordThenReportsPermissionDenied) {
  DropFileRig rig;
  rig.Write("USERS", Pattern('a') + Pattern('b') + Pattern('c'));
  const std::string path = rig.Path("USERS");
  {
    LockHolder holder(path);
    // As many retries as the sharing retry count says, a short sleep each.
    for (const int retries : {5, 2, 0}) {
      SCOPED_TRACE(retries);
      const auto sleptBefore = rig.clock.slept;
      try {
        WriteRecordInPlace(path, 2, kPcbUserRecordSize, Pattern('B'),
                           {.lock = true, .shareRetries = retries}, rig.clock);
        ADD_FAILURE() << "wrote a locked record";
      } catch (const platform::FileFailure& failure) {
        EXPECT_EQ(failure.errNumber, 70);
      }
      EXPECT_EQ(rig.clock.slept - sleptBefore, std::chrono::milliseconds(100 * retries));
    }
    // The other records are free, and without record locking nothing waits.
    WriteRecordInPlace(path, 3, kPcbUserRecordSize, Pattern('C'), {.lock = true}, rig.clock);
    WriteRecordInPlace(path, 1, kPcbUserRecordSize, Pattern('A'), {}, rig.clock);
  }
  EXPECT_EQ(rig.Read("USERS"), Pattern('A') + Pattern('b') + Pattern('C'));
}

// Two nodes ending their sessions at once write back the same users file.
// The clocks here are fake ones, so a retry does not wait: they retry often instead.
constexpr platform::RecordLock kRetryOften{.lock = true, .shareRetries = 10000000};

void WriteInLoop(const std::string& path, long number, char first, char second, int rounds) {
  dalwick::testing::FakeClock clock;  // a retry does not wait here; there are many of them instead
  for (int i = 0; i < rounds; ++i) {
    try {
      WriteRecordInPlace(path, number, kPcbUserRecordSize, Pattern(i % 2 ? second : first),
                         kRetryOften, clock);
    } catch (const platform::FileFailure&) {
      _exit(2);
    }
  }
  _exit(0);
}

bool Uniform(const std::string& record, std::string_view allowed) {
  return record.size() == kPcbUserRecordSize && allowed.find(record[0]) != std::string_view::npos &&
         record.find_first_not_of(record[0]) == std::string::npos;
}

TEST(WriteRecordInPlace, TwoProcessesNeverTearARecordNorTouchOthers) {
  struct Case {
    const char* name;
    long recordA, recordB;
  } cases[] = {{"different records", 2, 3}, {"the same record", 2, 2}};
  constexpr int kRounds = 400;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DropFileRig rig;
    rig.Write("USERS", Pattern('1') + Pattern('2') + Pattern('3') + Pattern('4'));
    const std::string path = rig.Path("USERS");
    const pid_t a = fork();
    if (a == 0) WriteInLoop(path, c.recordA, 'A', 'a', kRounds);
    const pid_t b = fork();
    if (b == 0) WriteInLoop(path, c.recordB, 'B', 'b', kRounds);
    // Meanwhile this node reads the records the way a reader does.
    dalwick::testing::FakeClock clock;
    int torn = 0;
    for (int i = 0; i < kRounds; ++i) {
      try {
        const std::string record =
            ReadRecord(path, c.recordA, kPcbUserRecordSize, kRetryOften, clock);
        if (!Uniform(record, "2AaBb")) ++torn;
      } catch (const platform::FileFailure&) {
      }
    }
    int statusA = 0, statusB = 0;
    waitpid(a, &statusA, 0);
    waitpid(b, &statusB, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0);
    EXPECT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0);
    const std::string file = rig.Read("USERS");
    ASSERT_EQ(file.size(), 4 * kPcbUserRecordSize);
    EXPECT_EQ(file.substr(0, kPcbUserRecordSize), Pattern('1'));
    EXPECT_EQ(file.substr(3 * kPcbUserRecordSize), Pattern('4'));
    EXPECT_TRUE(Uniform(file.substr(kPcbUserRecordSize, kPcbUserRecordSize), "AaBb"));
    if (c.recordB == 3) {
      EXPECT_TRUE(Uniform(file.substr(2 * kPcbUserRecordSize, kPcbUserRecordSize), "Bb"));
    } else {
      EXPECT_EQ(file.substr(2 * kPcbUserRecordSize, kPcbUserRecordSize), Pattern('3'));
    }
  }
}

}  // namespace
}  // namespace dalwick::dropfile
