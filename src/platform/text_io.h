// The line rules of text files, shared by every realisation of the file interface: a
// realisation supplies raw bytes (or takes them) and these classes cut and join the lines;
// when it fails, it notes why (OpenFile::Fail) before it answers false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace selvan {

class BufferedTextInput : public TextInput {
 public:
  // `path`: the file's path on this system, for its errors.
  explicit BufferedTextInput(std::string path = {}) : TextInput(std::move(path)) {}
  bool ReadLine(std::string& line) override;
  bool SkipByteOrderMark() override;
  bool AtEnd(bool& at_end) override;
  bool Close() override;

 protected:
  // Reads up to `capacity` bytes; `got` 0 means the physical end. False on a read error.
  virtual bool ReadBytes(char* buffer, std::size_t capacity, std::size_t& got) = 0;
  virtual bool CloseSource() = 0;

 private:
  // Makes sure a byte is buffered unless the end is reached; false on a read error.
  bool Fill();
  // The next byte without taking it; -1 at the end of the file (physical end or Ctrl-Z).
  bool Peek(int& byte);

  std::vector<char> buffer_ = std::vector<char>(64 * 1024);
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool physical_end_ = false;
  bool closed_ = false;
  bool before_first_line_ = true;
};

class BufferedTextOutput : public TextOutput {
 public:
  explicit BufferedTextOutput(std::string path = {}) : TextOutput(std::move(path)) {}
  bool Write(std::string_view text) override;
  bool WriteLine(std::string_view text) override;
  bool Flush() override;
  bool Close() override;
  // Standard output and devices have nothing to put in place; given up, they are handed what
  // is still buffered.
  bool PutInPlace() override { return true; }
  void Abandon() override;
  std::size_t PieceBytes() const override { return piece_; }
  std::size_t BytesToPieceEnd() const override {
    return piece_ == 0 ? 0 : piece_ - (handed_ + pending_.size()) % piece_;
  }

 protected:
  // Writes all of `data`; false when that fails.
  virtual bool WriteBytes(std::string_view data) = 0;
  virtual bool CloseSink() = 0;
  // From now on every write but the last ends on a multiple of `piece` bytes of the output (a
  // regular file takes whole, aligned blocks for less than odd ones); what lies beyond the last
  // such multiple waits for the next write. Before it, the bytes are handed on once 64 KiB or
  // more are buffered, wherever that ends, as a pipe or a terminal wants them.
  void AlignPieces(std::size_t piece);

 private:
  static constexpr std::size_t kCapacity = 64 * 1024;
  // Aligned pieces: what `text` brings up to and across the multiples of piece_.
  bool WriteAligned(std::string_view text);
  // Hands `data` to the sink; a failure sticks.
  bool Hand(std::string_view data);

  std::size_t piece_ = 0;  // 0 until AlignPieces
  uint64_t handed_ = 0;    // bytes handed to the sink so far
  std::string pending_;
  bool failed_ = false;
  bool closed_ = false;
};

}  // namespace selvan
