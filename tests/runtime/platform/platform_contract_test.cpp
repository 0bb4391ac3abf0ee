// The platform interface as every layer of it must keep it: the POSIX layer,
// the Windows layer (under Wine here) and the in-memory double each link
// this same test. One table of calls and the codes they must give; where
// the POSIX layer cannot give what the system's own platform gives, its row
// says so, and why.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "contract_fixture.h"
#include "platform.h"

using namespace runtime;

namespace {

// A file of the fresh folder, made through the platform itself.
void make_file(const std::string& name, const std::string& bytes) {
  // The name must be free: create_new answers a name that exists with file_exists. An ASSERT here
  // leaves only this helper, so the caller runs on, but a fatal failure during SetUp still keeps
  // the test body from running.
  const auto file = platform_create_for_writing(name, CreateMode::create_new);
  ASSERT_EQ(file.error, 0) << name;
  ASSERT_EQ(platform_write(file.handle, bytes.data(),
                           static_cast<std::uint32_t>(bytes.size()))
                .error,
            0);
  // Closed before anything else uses the file, since one still open for writing is refused to
  // readers with a sharing violation.
  ASSERT_EQ(platform_close(file.handle), 0);
}

// A failed open comes back as text, so a comparison with the expected bytes fails and shows the
// code: a missing file reads as "(error 2)".
std::string read_whole(const std::string& name) {
  const auto file = platform_open_for_reading(name);
  if (file.error != 0) return "(error " + std::to_string(file.error) + ")";
  std::string bytes;
  char block[platform_block_limit];
  for (;;) {
    const auto read = platform_read(file.handle, block, sizeof block);
    if (read.error != 0 || read.count == 0) break;
    // The block is not null-terminated and may end in bytes of an earlier read, so the count
    // decides how much is taken.
    bytes.append(block, read.count);
  }
  platform_close(file.handle);
  return bytes;
}

// Each test starts with three closed files of one byte each in the current folder. Calls name them
// without a path, so they work only between enter_fresh_folder and leave_fresh_folder.
struct PlatformContract : testing::Test {
  void SetUp() override {
    enter_fresh_folder();
    make_file("there", "x");
    make_file("other", "y");
    make_file("locked", "z");
    // Comes last, since the file must first be written.
    make_read_only("locked");
  }
  void TearDown() override { leave_fresh_folder(); }
};

// Runs the call while "there" is held open, for reading or for writing.
std::int32_t while_held(bool writing,
                        const std::function<std::int32_t()>& call) {
  // For writing, the file held is a new one named "held", not "there", so a call passed with true
  // must use that name. The name must not exist yet.
  const auto held =
      writing ? platform_create_for_writing("held", CreateMode::create_new)
              : platform_open_for_reading("there");
  // An EXPECT, as ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(held.error, 0);
  const auto code = call();
  platform_close(held.handle);
  return code;
}

// One call and its expected answers. The action may change the folder freely, because the loop
// below renews it after each row. The reason is null exactly where the two codes are equal.
struct ContractRow {
  const char* call;
  std::function<std::int32_t()> run;
  std::int32_t code;        // on the system's own platform and the double
  std::int32_t posix_code;  // the same, unless the row says why not
  const char* why_posix_differs;
};

TEST_F(PlatformContract, EveryCallGivesTheSystemsCode) {
  using namespace io_code;
  const auto open = [](const char* name) {
    // The copy captures only the pointer, which stays good because the names passed are string
    // literals.
    return [=] { return platform_open_for_reading(name).error; };
  };
  const ContractRow rows[] = {
      {"open a missing file", open("missing"), file_not_found, file_not_found,
       nullptr},
      {"open a file in a missing folder", open("missing/file"), path_not_found,
       file_not_found, "POSIX does not tell a missing folder from a file"},
      {"open a folder as a file",
       [] {
         make_folder("folder");
         return platform_open_for_reading("folder").error;
       },
       access_denied, access_denied, nullptr},
      {"create anew a file that exists",
       [] {
         return platform_create_for_writing("there", CreateMode::create_new)
             .error;
       },
       file_exists, file_exists, nullptr},
      {"delete a missing file", [] { return platform_delete("missing"); },
       file_not_found, file_not_found, nullptr},
      {"delete a read-only file", [] { return platform_delete("locked"); },
       access_denied, access_denied, nullptr},
      {"rename a missing file",
       [] { return platform_rename("missing", "new"); }, file_not_found,
       file_not_found, nullptr},
      {"rename onto a name that exists",
       [] { return platform_rename("there", "other"); }, already_exists,
       already_exists, nullptr},
      {"open a file that is open for writing",
       [=] { return while_held(true, open("held")); }, sharing_violation,
       sharing_violation, nullptr},
      {"delete a file that is open for reading",
       [] {
         return while_held(false, [] { return platform_delete("there"); });
       },
       sharing_violation, 0,
       "POSIX deletes the name; the open file stays readable"},
      {"rename a file that is open for reading",
       [] {
         // The name "new" is free, so a refusal can come only from the open handle and not from
         // the target, as it does in the row that renames onto "other".
         return while_held(false,
                           [] { return platform_rename("there", "new"); });
       },
       sharing_violation, 0,
       "POSIX renames the name; the open file stays readable"},
      {"empty a file that is open for reading",
       [] {
         return while_held(false, [] {
           return platform_create_for_writing("there",
                                              CreateMode::create_or_empty)
               .error;
         });
       },
       sharing_violation, 0, "POSIX has no sharing rules for writers"},
      {"read from a file open for writing",
       [] {
         const auto file =
             platform_create_for_writing("new", CreateMode::create_new);
         char byte;
         // The code is taken before the close, which has a result of its own.
         const auto code = platform_read(file.handle, &byte, 1).error;
         platform_close(file.handle);
         return code;
       },
       access_denied, invalid_handle,
       "POSIX answers a descriptor not open for reading with EBADF"},
      {"search for a pattern that matches nothing",
       [] {
         FolderSearch search{};
         FolderEntry entry;
         return platform_find_first("*.none", file_attribute::archive, search,
                                    entry);
       },
       file_not_found, no_more_files,
       "the POSIX search reads the folder, which is there, to its end"},
      {"give a file the access of another",
       [] {
         const auto model = platform_open_for_reading("there");
         const auto file =
             platform_create_for_writing("new", CreateMode::create_new);
         // Both handles must be open at once: the first gives the access, the second receives it.
         const auto code = platform_copy_access(model.handle, file.handle);
         platform_close(file.handle);
         platform_close(model.handle);
         return code;
       },
       0, 0, nullptr},
      {"guard the standard streams, which are open",
       [] { return platform_guard_standard_streams(); }, 0, 0, nullptr},
      {"flush a file and its folder",
       [] {
         const auto file =
             platform_create_for_writing("new", CreateMode::create_new);
         const auto code = platform_flush_file(file.handle);
         platform_close(file.handle);
         // The first failure wins: the folder is flushed only if the file was, and a flush code
         // other than 0 is not hidden by a later success.
         return code != 0 ? code : platform_flush_folder_of("new");
       },
       0, 0, nullptr},
  };
  for (const auto& row : rows) {
    // All rows fail at the same EXPECT, so the trace is what tells which call it was.
    SCOPED_TRACE(row.call);
    // With "there" held for reading, its deletion must give sharing_violation on Windows and the
    // double, but 0 on POSIX. An EXPECT lets the remaining rows run after a mismatch.
    EXPECT_EQ(row.run(), platform_is_posix ? row.posix_code : row.code);
    // Each row on a folder of its own.
    TearDown();
    // Three rows create "new" with create_new, and without this renewal the second of them would
    // meet file_exists. The calls stay paired: the framework's own SetUp serves the first row, and
    // its TearDown removes the folder made after the last.
    SetUp();
  }
}

TEST_F(PlatformContract, FilesKeepTheirBytesThroughBlocksAndRenames) {
  const std::string bytes(300, 'b');
  // "there" exists already, which create_or_empty accepts.
  const auto file =
      platform_create_for_writing("there", CreateMode::create_or_empty);
  ASSERT_EQ(file.error, 0);
  EXPECT_EQ(platform_device_kind(file.handle), DeviceKind::disk);
  const auto written = platform_write(file.handle, bytes.data(), 300);
  EXPECT_EQ(written.count, 300u);
  EXPECT_EQ(written.error, 0);
  EXPECT_EQ(platform_close(file.handle), 0);
  EXPECT_EQ(read_whole("there"), bytes);

  EXPECT_EQ(platform_rename("there", "moved"), 0);
  EXPECT_EQ(read_whole("moved"), bytes);
  // The old name must be gone, which tells a rename from a copy.
  EXPECT_EQ(platform_open_for_reading("there").error, io_code::file_not_found);
  EXPECT_EQ(platform_delete("moved"), 0);
  EXPECT_EQ(platform_open_for_reading("moved").error, io_code::file_not_found);
}

TEST_F(PlatformContract, AFileOpenForReadingMayBeOpenedForReadingAgain) {
  const auto first = platform_open_for_reading("there");
  const auto second = platform_open_for_reading("there");
  EXPECT_EQ(first.error, 0);
  EXPECT_EQ(second.error, 0);
  char byte = 0;
  // The file holds one byte, so this read takes all of it and the next one meets the end.
  EXPECT_EQ(platform_read(second.handle, &byte, 1).count, 1u);
  EXPECT_EQ(byte, 'x');
  // The end of a file is a count of 0 with error 0, which is how a caller tells it from a failed
  // read.
  const auto end = platform_read(second.handle, &byte, 1);
  EXPECT_EQ(end.count, 0u);
  EXPECT_EQ(end.error, 0);
  EXPECT_EQ(platform_close(second.handle), 0);
  EXPECT_EQ(platform_close(first.handle), 0);
}

TEST_F(PlatformContract, TheFolderSearchYieldsOnlyWhatTheFilterAdmits) {
  // Cyrillic and a character beyond the basic plane: outside every ANSI code
  // page of Windows, found and opened by the name the search yields.
  const std::string wide_name =
      "\u041f\u0440\u0438\u0432\u0435\u0442\U0001F600.dpr";
  make_file("plain.dpr", "");
  make_file_outside(wide_name, "w");
  // The pattern is in lower case, so finding this file shows that case is ignored, while the name
  // is yielded as it was made.
  make_file("UPPER.DPR", "");
  make_file("notes.txt", "");
  make_file("secret.dpr", "");
  // The name is taken from the helper, since hiding a file may change it: the POSIX layer counts a
  // leading "." as hidden.
  const std::string hidden = make_hidden_file("secret.dpr");
  make_folder("folder.dpr");
  make_system_entry("kernel.dpr");
  make_file("locked.dpr", "");
  // Read-only files are admitted although the filter does not ask for them, unlike hidden, system
  // and folder entries.
  make_read_only("locked.dpr");

  FolderSearch search{};
  FolderEntry entry;
  // A set, because the order in which a folder lists its entries is not fixed.
  std::set<std::string> found;
  auto status =
      platform_find_first("*.dpr", file_attribute::archive, search, entry);
  while (status == 0) {
    // The first search call already fills the entry, so it is stored before the next is asked for.
    found.insert(entry.name);
    status = platform_find_next(search, entry);
  }
  platform_find_close(search);
  // Tells a listing that came to its end from one that broke off with an error.
  EXPECT_EQ(status, io_code::no_more_files);
  EXPECT_EQ(found, (std::set<std::string>{"UPPER.DPR", "locked.dpr",
                                          "plain.dpr", wide_name}));
  EXPECT_EQ(read_whole(wide_name), "w");
  // Even the exact name does not bring up a hidden file the filter leaves out. Only "not 0" is
  // asked, because the layers differ in their code for a search without a match.
  EXPECT_NE(platform_find_first(hidden, file_attribute::archive, search, entry),
            0);
}

}  // namespace
