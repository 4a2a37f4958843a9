// The floor of the end-to-end benchmark: the input and output a list costs at the least, done by
// a plain program. It reads the user file in 1 MiB reads and writes a new file of the list's
// length in 1 MiB writes beside the list, a read and a write in turn, then renames the new file
// over the list, as the program replaces a list. Whatever the program spends beyond this is its
// own work: selecting, rendering, its smaller requests.
//
//   selvan_io_floor INPUT OUTPUT LENGTH
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

int Fail(const char* what, const std::string& path) {
  std::fprintf(stderr, "selvan_io_floor: %s %s: %s\n", what, path.c_str(), std::strerror(errno));
  return 1;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: selvan_io_floor INPUT OUTPUT LENGTH\n", stderr);
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[2];
  char* end = nullptr;
  const unsigned long long length = std::strtoull(argv[3], &end, 10);
  if (end == argv[3] || *end != '\0') {
    std::fputs("selvan_io_floor: LENGTH is a number of bytes\n", stderr);
    return 2;
  }

  const int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail("cannot open", input);
  // A name of its own beside the list, made anew.
  const std::string fresh = output + ".new" + std::to_string(::getpid());
  const int out = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (out < 0) return Fail("cannot create", fresh);

  std::vector<char> buffer(kPiece, ' ');
  unsigned long long written = 0;
  bool input_done = false;
  while (!input_done || written < length) {
    if (!input_done) {
      const ssize_t got = ::read(in, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return Fail("cannot read", input);
      input_done = got == 0;
    }
    if (written < length) {
      const std::size_t piece =
          static_cast<std::size_t>(length - written < kPiece ? length - written : kPiece);
      if (!WriteAll(out, buffer.data(), piece)) return Fail("cannot write", fresh);
      written += piece;
    }
  }
  if (::close(out) != 0) return Fail("cannot close", fresh);
  ::close(in);
  if (::rename(fresh.c_str(), output.c_str()) != 0) return Fail("cannot rename", fresh);
  return 0;
}
