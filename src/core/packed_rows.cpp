#include "core/packed_rows.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/cores.h"

namespace nb {

namespace {

// Level 1 with the long-distance matcher off: about 0.5 GB a second on one core, and the cells
// of a painting (codes, channels that fit a byte, masks) come out several times smaller. Faster
// negative levels gave up most of the ratio on them (docs/performance.md).
constexpr int kLevel = 1;
// Each worker holds buffers of its own: a few keep them small.
constexpr int kMostWorkers = 4;

ZSTD_CCtx* Compressor(void* stream) { return static_cast<ZSTD_CCtx*>(stream); }
ZSTD_DCtx* Decompressor(void* stream) { return static_cast<ZSTD_DCtx*>(stream); }

}  // namespace

PackedRows::PackedRows(size_t rowBytes, size_t rows, bool compress)
    : rowBytes_(rowBytes), compress_(compress) {
  if (!compress_) {
    capacity_ = rows_ = rows;
    raw_.reset(new uint8_t[std::max<size_t>(1, rowBytes * rows)]);
    return;
  }
  ZSTD_CCtx* c = ZSTD_createCCtx();
  if (!c) throw std::bad_alloc();
  stream_ = c;
  ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, kLevel);
  // Large rows (an undo point at print size) are packed on the other cores meanwhile, where
  // the library was built with threads; a frame is too small to gain from it.
  if (rowBytes * rows > (size_t{16} << 20) && UsableCores() > 1) {
    ZSTD_CCtx_setParameter(c, ZSTD_c_nbWorkers, std::min(UsableCores(), kMostWorkers));
  }
  ZSTD_CCtx_setPledgedSrcSize(c, rowBytes * rows);
  row_.resize(rowBytes);
}

PackedRows::PackedRows(PackedRows&& o) noexcept { *this = std::move(o); }

PackedRows& PackedRows::operator=(PackedRows&& o) noexcept {
  if (this == &o) return *this;
  ZSTD_freeCCtx(Compressor(stream_));
  rowBytes_ = o.rowBytes_;
  compress_ = o.compress_;
  rows_ = o.rows_;
  capacity_ = o.capacity_;
  next_ = o.next_;
  used_ = o.used_;
  pending_ = o.pending_;
  raw_ = std::move(o.raw_);
  packed_ = std::move(o.packed_);
  row_ = std::move(o.row_);
  stream_ = std::exchange(o.stream_, nullptr);
  o.rows_ = o.capacity_ = 0;
  return *this;
}

PackedRows::~PackedRows() { ZSTD_freeCCtx(Compressor(stream_)); }

void PackedRows::Room() {
  // Grown by half at a time, each new byte zeroed once.
  if (packed_.size() - used_ < ZSTD_CStreamOutSize()) {
    packed_.resize(std::max(packed_.size() + packed_.size() / 2, used_ + ZSTD_CStreamOutSize()));
  }
}

void PackedRows::Take() {
  if (!pending_) return;
  pending_ = false;
  ZSTD_inBuffer in{row_.data(), rowBytes_, 0};
  while (in.pos < in.size) {
    Room();
    ZSTD_outBuffer out{packed_.data(), packed_.size(), used_};
    const size_t r = ZSTD_compressStream2(Compressor(stream_), &out, &in, ZSTD_e_continue);
    used_ = out.pos;
    if (ZSTD_isError(r)) throw std::bad_alloc();
  }
}

uint8_t* PackedRows::NextRow() {
  if (!compress_) return raw_.get() + rowBytes_ * next_++;
  Take();
  pending_ = true;
  ++rows_;
  return row_.data();
}

void PackedRows::End() {
  if (!compress_ || !stream_) return;
  Take();
  ZSTD_inBuffer in{nullptr, 0, 0};
  for (;;) {
    Room();
    ZSTD_outBuffer out{packed_.data(), packed_.size(), used_};
    const size_t left = ZSTD_compressStream2(Compressor(stream_), &out, &in, ZSTD_e_end);
    used_ = out.pos;
    if (ZSTD_isError(left)) throw std::bad_alloc();
    if (left == 0) break;
  }
  packed_.resize(used_);
  ZSTD_freeCCtx(Compressor(stream_));
  stream_ = nullptr;
  packed_.shrink_to_fit();
  std::vector<uint8_t>().swap(row_);
}

PackedRows::Reader::Reader(const PackedRows& rows) : rows_(rows) {
  if (!rows_.compress_) return;
  ZSTD_DCtx* d = ZSTD_createDCtx();
  if (!d) throw std::bad_alloc();
  stream_ = d;
  row_.resize(rows_.rowBytes_);
}

PackedRows::Reader::~Reader() { ZSTD_freeDCtx(Decompressor(stream_)); }

const uint8_t* PackedRows::Reader::Next() {
  if (!rows_.compress_) return rows_.raw_.get() + rows_.rowBytes_ * at_++;
  ZSTD_outBuffer out{row_.data(), row_.size(), 0};
  while (out.pos < out.size) {
    ZSTD_inBuffer in{rows_.packed_.data(), rows_.packed_.size(), at_};
    const size_t before = out.pos;
    const size_t r = ZSTD_decompressStream(Decompressor(stream_), &out, &in);
    // The bytes were made by the compressor above, in this process: only memory can fail.
    if (ZSTD_isError(r) || (in.pos == at_ && out.pos == before)) throw std::bad_alloc();
    at_ = in.pos;
  }
  return row_.data();
}

}  // namespace nb
