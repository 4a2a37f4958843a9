/*
 * Lays out a small data tree on disk, then builds a callable for a child process that enters such
 * a tree, which must already exist, and replaces itself with the program under test.
 */
#include "sample_bbs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "host_bytes/host_bytes.h"

namespace selvan::testing {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& contents) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << contents;
  // A failed open is caught here too, since the stream keeps its error state.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

void WriteSampleBbs(const fs::path& dir, int records, int64_t sparse_size) {
  WriteFile(dir / "SELVAN.CFG", "STATUS_PATH C:\\BBS\r\nUSER_NAME\r\n");
  WriteFile(dir / "BBS" / "STATUS.DAT", host_bytes::StatusRecord("C:\\BBS\\").bytes());
  // Slot n - 1 holds user n, so 3 records give users 1 and 2; 0 records would turn -1 into a huge
  // size.
  std::vector<host_bytes::UserRecordBytes> users(static_cast<std::size_t>(records - 1));
  for (int n = 1; n < records; ++n) users[static_cast<std::size_t>(n - 1)].Number(n);
  fs::path user_file = dir / "BBS" / "USER.LST";
  WriteFile(user_file, host_bytes::UserFile(users));
  // This sets the total length, so a sparse_size below records would cut records off.
  if (sparse_size > 0) fs::resize_file(user_file, host_bytes::kUserRecordLength * sparse_size);
}

std::function<void()> RunSelvanIn(const fs::path& dir, const char* list_file) {
  // The path is copied but list_file is only a pointer, so its string must outlive the callable.
  return [dir, list_file] {
    if (chdir(dir.c_str()) != 0) _exit(126);
    // The directory by the name it was given, as a shell's cd leaves it.
    setenv("PWD", dir.c_str(), 1);
    if (list_file != nullptr) {
      int fd = open(list_file, O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0 || dup2(fd, 1) != 1) _exit(126);
      close(fd);
    }
    execl(SELVAN_BINARY, "selvan", static_cast<char*>(nullptr));
    // Reached only when execl fails, as success never returns.
    _exit(127);
  };
}

}  // namespace selvan::testing
