#pragma once
// Rows of equal length kept for later, as they are or compressed with zstd: an undo point of a
// painting at print size holds hundreds of megabytes of cells that compress several times, and
// they go in and out row by row, so that no uncompressed copy of the whole is ever made.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace nb {

class PackedRows {
 public:
  PackedRows() = default;
  /// `rows` rows of `rowBytes` bytes; `compress` packs them (a fast zstd level) as they come.
  PackedRows(size_t rowBytes, size_t rows, bool compress);
  PackedRows(PackedRows&&) noexcept;
  PackedRows& operator=(PackedRows&&) noexcept;
  ~PackedRows();

  /// Where the next row is to be written; it is taken at the next call or at End.
  uint8_t* NextRow();
  /// Uncompressed: row y, to be written in any order (by several threads, each its rows).
  uint8_t* RowAt(size_t y) { return raw_.get() + rowBytes_ * y; }
  /// After the last row: the compressed rows are kept, their memory trimmed to what they need.
  void End();

  size_t Rows() const { return rows_; }
  size_t RowBytes() const { return rowBytes_; }
  bool Compressed() const { return compress_; }
  /// Memory held.
  size_t Bytes() const { return compress_ ? packed_.capacity() : rowBytes_ * rows_; }

  /// Reads the rows back in order, from the first.
  class Reader {
   public:
    explicit Reader(const PackedRows& rows);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    /// The next row's bytes, valid until the next call.
    const uint8_t* Next();

   private:
    const PackedRows& rows_;
    size_t at_ = 0;  // the next row (uncompressed) or the next input byte (compressed)
    void* stream_ = nullptr;
    std::vector<uint8_t> row_;
  };

 private:
  void Take();  // packs the row written last
  void Room();  // room for the compressor's next output

  size_t rowBytes_ = 0;
  bool compress_ = false;
  size_t rows_ = 0;                 // rows held (uncompressed: all from the start)
  size_t capacity_ = 0;             // rows the uncompressed buffer holds
  size_t next_ = 0;                 // the next row NextRow gives, uncompressed
  bool pending_ = false;            // a row written and not yet compressed
  std::unique_ptr<uint8_t[]> raw_;  // uninitialised: every byte is written before it is read
  std::vector<uint8_t> packed_;     // while rows come, its first used_ bytes are written
  size_t used_ = 0;
  std::vector<uint8_t> row_;  // the row being written, when compressing
  void* stream_ = nullptr;    // the compressor, while rows come
};

}  // namespace nb
