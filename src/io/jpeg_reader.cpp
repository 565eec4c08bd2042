#include "io/jpeg_reader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>
#include <string>
#include <utility>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace nb::io {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;  // first: libjpeg hands back a pointer to it
  std::jmp_buf escape;
  char reason[JMSG_LENGTH_MAX];
  // Warnings that mean pixels were lost, with the first one's words.
  bool ended = false;    // the file ended before its end marker
  bool damaged = false;  // coded data ran out or was broken where pixels needed it
  char endReason[JMSG_LENGTH_MAX];
  char damageReason[JMSG_LENGTH_MAX];
};

struct SourceManager {
  jpeg_source_mgr base;  // first, as above
  PictureSource* in = nullptr;
  size_t given = 0;  // bytes of the source's window handed to libjpeg
};

// Everything that lives across libjpeg's jumps: no C++ object in a frame that it leaves.
struct Decoder {
  jpeg_decompress_struct d;
  ErrorManager err;
  SourceManager src;
  bool created = false;
  int orientation = 1;
  bool cmyk = false;
  bool inks = false;                    // four inks kept as stored, for their profile
  ColourDescription* colour = nullptr;  // null: the header alone
  ColoursWhileReading* rows = nullptr;  // null: colours converted after reading
  bool multiScan = false;  // progressive or one scan per colour: later scans may be missing
  int64_t coefficientBytes = 0;

  Decoder() = default;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ~Decoder() {
    if (created) jpeg_destroy_decompress(&d);
  }
};

[[noreturn]] void EscapeOnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  cinfo->err->format_message(cinfo, err->reason);
  std::longjmp(err->escape, 1);
}

// Warnings never reach the terminal; those that mean lost pixels are kept.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // traces
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  ++err->base.num_warnings;
  switch (err->base.msg_code) {
    case JWRN_JPEG_EOF:
      if (!err->ended) cinfo->err->format_message(cinfo, err->endReason);
      err->ended = true;
      break;
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
      if (!err->damaged) cinfo->err->format_message(cinfo, err->damageReason);
      err->damaged = true;
      break;
    default:  // extra bytes between segments and the like: nothing lost
      break;
  }
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// As libjpeg's own memory source: at the end of the data a warning and an end marker, so that
// what was read still decodes.
boolean FillInput(j_decompress_ptr d) {
  auto* m = reinterpret_cast<SourceManager*>(d->src);
  m->in->Consume(m->given);
  const std::span<const uint8_t> have = m->in->Fill();
  if (have.empty()) {
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    WARNMS(d, JWRN_JPEG_EOF);
    m->base.next_input_byte = kEnd;
    m->base.bytes_in_buffer = 2;
    m->given = 0;
    return TRUE;
  }
  m->base.next_input_byte = have.data();
  m->base.bytes_in_buffer = have.size();
  m->given = have.size();
  return TRUE;
}

void SkipInput(j_decompress_ptr d, long count) {
  jpeg_source_mgr* s = d->src;
  if (count <= 0) return;
  while (count > static_cast<long>(s->bytes_in_buffer)) {
    count -= static_cast<long>(s->bytes_in_buffer);
    FillInput(d);
  }
  s->next_input_byte += count;
  s->bytes_in_buffer -= static_cast<size_t>(count);
}

uint32_t Read16(const uint8_t* p, bool big) {
  return big ? (uint32_t{p[0]} << 8 | p[1]) : (uint32_t{p[1]} << 8 | p[0]);
}
uint32_t Read32(const uint8_t* p, bool big) {
  return big ? (Read16(p, true) << 16 | Read16(p + 2, true))
             : (Read16(p + 2, false) << 16 | Read16(p, false));
}

// Up to the first scan: the size, the orientation, the colour model.
bool ReadHeader(Decoder* j, PictureSource* in) {
  jpeg_decompress_struct& d = j->d;
  d.err = jpeg_std_error(&j->err.base);
  j->err.base.error_exit = EscapeOnError;
  j->err.base.emit_message = OnMessage;
  if (setjmp(j->err.escape)) return false;
  jpeg_create_decompress(&d);
  j->created = true;
  j->src.in = in;
  j->src.base.init_source = InitSource;
  j->src.base.fill_input_buffer = FillInput;
  j->src.base.skip_input_data = SkipInput;
  j->src.base.resync_to_restart = jpeg_resync_to_restart;
  j->src.base.term_source = TermSource;
  j->src.base.next_input_byte = nullptr;
  j->src.base.bytes_in_buffer = 0;
  d.src = &j->src.base;
  jpeg_save_markers(&d, JPEG_APP0 + 1, 0xFFFF);
  if (j->colour) jpeg_save_markers(&d, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&d, TRUE);
  bool iccMarker = false;
  for (jpeg_saved_marker_ptr m = d.marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 + 1) {
      const int o = ExifOrientation(m->data, m->data_length);
      if (o != 1) j->orientation = o;
      if (j->colour && ExifSaysAdobeRgb(m->data, m->data_length)) j->colour->exifAdobeRgb = true;
    }
    iccMarker = iccMarker || (m->marker == JPEG_APP0 + 2 && m->data_length >= 12 &&
                              std::equal(m->data, m->data + 12, "ICC_PROFILE"));
  }
  j->cmyk = d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
  if (j->colour) {
    ColourDescription* colour = j->colour;
    JOCTET* icc = nullptr;
    unsigned int iccSize = 0;
    if (jpeg_read_icc_profile(&d, &icc, &iccSize)) {
      colour->icc.assign(icc, icc + iccSize);
      std::free(icc);
    } else if (iccMarker) {
      colour->problem = "プロファイルの分割が壊れています";
    }
    // Inks that came with a profile go to it as stored.
    j->inks = j->cmyk && (!colour->icc.empty() || !colour->problem.empty());
    if (j->inks) colour->pixels = ColourDescription::Pixels::kCmyk;
    if (d.jpeg_color_space == JCS_GRAYSCALE) colour->pixels = ColourDescription::Pixels::kGrey;
  }
  j->multiScan = d.progressive_mode || d.comps_in_scan < d.num_components;
  if (j->multiScan) {
    // libjpeg then keeps every block's coefficients until the last scan.
    for (int c = 0; c < d.num_components; ++c) {
      const jpeg_component_info& ci = d.comp_info[c];
      j->coefficientBytes += int64_t{ci.width_in_blocks} * ci.height_in_blocks * DCTSIZE2 *
                             static_cast<int64_t>(sizeof(JCOEF));
    }
  }
  return true;
}

bool ReadPixels(Decoder* j, UprightPicture* out) {
  jpeg_decompress_struct& d = j->d;
  if (setjmp(j->err.escape)) return false;
  d.out_color_space = j->cmyk ? JCS_CMYK : JCS_EXT_RGBX;
  jpeg_start_decompress(&d);
  const int w = static_cast<int>(d.output_width);
  while (d.output_scanline < d.output_height) {
    const int y = static_cast<int>(d.output_scanline);
    uint32_t* row = out->Row(y);
    JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
    if (jpeg_read_scanlines(&d, rows, 1) != 1) break;  // the rows left stay black
    // Bytes R, G, B, X (or C, M, Y, K) in memory order; two loops so the plain one vectorises.
    if (j->inks) {
      // left as stored
    } else if (j->cmyk) {
      // Photoshop's CMYK JPEGs, the usual kind, store the inks inverted.
      for (int x = 0; x < w; ++x) row[x] = FourInkColour(row[x]);
    } else {
      for (int x = 0; x < w; ++x) row[x] &= 0xFFFFFF;
    }
    out->Finish(y);
    if (j->rows) j->rows->RowDone(out->Placed(y));
  }
  jpeg_finish_decompress(&d);
  return true;
}

Status Refused(const Decoder& j) {
  return Status::Fail(j.err.reason[0] ? std::string(j.err.reason) : "JPEG として読めません");
}

}  // namespace

int ExifOrientation(const uint8_t* p, size_t size) {
  static constexpr uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  if (size < 6 + 8 || !std::equal(kExif, kExif + 6, p)) return 1;
  const uint8_t* tiff = p + 6;
  const size_t n = size - 6;
  bool big;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    big = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    big = true;
  } else {
    return 1;
  }
  if (Read16(tiff + 2, big) != 42) return 1;
  const uint32_t ifd = Read32(tiff + 4, big);
  if (ifd > n || n - ifd < 2) return 1;
  const uint32_t entries = Read16(tiff + ifd, big);
  for (uint32_t i = 0; i < entries; ++i) {
    const size_t at = size_t{ifd} + 2 + size_t{i} * 12;
    if (at + 12 > n) return 1;
    const uint8_t* e = tiff + at;
    if (Read16(e, big) != 0x0112) continue;
    // A SHORT, held in the first two bytes of the value field.
    const uint32_t value = Read16(e + 2, big) == 3 ? Read16(e + 8, big) : 0;
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

Result<PictureInfo> ReadJpegInfo(PictureSource& in) {
  Decoder j;
  if (!ReadHeader(&j, &in)) return Refused(j);
  const int64_t w = j.d.image_width, h = j.d.image_height;
  if (std::string why = SizeRefusal(w, h); !why.empty()) return Status::Fail(why);
  PictureInfo info;
  info.format = PictureFormat::kJpeg;
  info.width = j.orientation >= 5 ? h : w;
  info.height = j.orientation >= 5 ? w : h;
  // The picture, a turned row, and libjpeg's buffers: a few rows, or every coefficient.
  info.decodeBytes =
      4 * w * h + 4 * w + 16 * w * j.d.max_v_samp_factor * DCTSIZE + j.coefficientBytes;
  return info;
}

Result<Decoded> DecodeJpeg(PictureSource& in, ColourDescription* colour,
                           ColoursWhileReading* rows) {
  ColourDescription ignored;
  Decoder j;
  j.colour = colour ? colour : &ignored;
  if (!ReadHeader(&j, &in)) return Refused(j);
  if (std::string why = SizeRefusal(j.d.image_width, j.d.image_height); !why.empty()) {
    return Status::Fail(why);
  }
  UprightPicture out;
  if (Status s = out.Allocate(static_cast<int>(j.d.image_width), static_cast<int>(j.d.image_height),
                              j.orientation);
      !s.ok()) {
    return s;
  }
  // Drained before the picture goes, however this returns.
  struct DrainAtEnd {
    ColoursWhileReading* rows;
    ~DrainAtEnd() {
      if (rows) rows->Drain();
    }
  } drain{rows};
  if (rows) {
    const bool turned = j.orientation >= 5;
    const int w = static_cast<int>(j.d.image_width), h = static_cast<int>(j.d.image_height);
    rows->Start(*j.colour, out.Stored(), turned ? h : w, turned ? w : h);
    j.rows = rows;
  }
  const bool read = ReadPixels(&j, &out);
  if (rows) rows->Drain();
  if (!read) return Refused(j);
  Decoded decoded;
  decoded.picture = out.Take();
  // A file cut after its last coded byte lacks only its end marker: nothing is lost unless
  // later scans were still to come.
  const ErrorManager& e = j.err;
  if (e.damaged || (e.ended && (j.multiScan || j.d.arith_code))) {
    decoded.partial = e.ended ? e.endReason : e.damageReason;
    if (!in.error().ok()) decoded.partial = in.error().reason();
  }
  return decoded;
}

}  // namespace nb::io
