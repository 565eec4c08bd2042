// The MP4 writer, a module of its own: FFmpeg's libraries and the codecs they pull in take some
// 25 ms to load and bind, so the program loads them only when a time-lapse is MP4.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "timelapse/encoder.h"
#include "timelapse/fitted.h"
#include "timelapse/mp4_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace nb::timelapse {

namespace {

// Prefixes FFmpeg's text for an error code with "MP4: ", the same wording as the module's other
// failures.
std::string AvReason(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return std::string("MP4: ") + text;
}

// The MP4 is built in memory (its index is written last, at the start of the data), then the
// caller writes it to its file at once.
class Mp4Encoder : public Encoder {
 public:
  // The constructor only stores sizes and Open does the work that can fail. If Open fails, the
  // unique_ptr frees whatever it had already allocated, since every pointer starts null.
  static Result<std::unique_ptr<Encoder>> Make(int width, int height, int fps) {
    auto e = std::unique_ptr<Mp4Encoder>(new Mp4Encoder(width, height, fps));
    if (Status s = e->Open(); !s) return s;
    return std::unique_ptr<Encoder>(std::move(e));
  }
  // Each free call takes a null pointer, so a partly opened encoder is torn down the same way. The
  // I/O context belongs to the encoder, so its buffer (read back through pb) and the context are
  // freed before the format context.
  ~Mp4Encoder() override {
    if (format_) {
      if (format_->pb) {
        av_freep(&format_->pb->buffer);
        avio_context_free(&format_->pb);
      }
      avformat_free_context(format_);
    }
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    sws_freeContext(scale_);
  }

  Status Add(FrameView frame) override { return Put(frame); }

  // The loop runs fps_ + 1 times, so at 30 frames a second the hold is 31 frames. A null frame
  // then drains the codec, and the trailer writes the index by seeking back into bytes_. The flush
  // empties the I/O buffer into bytes_ before they are moved out.
  Result<std::vector<uint8_t>> Finish(FrameView last) override {
    // The hold: the last frame repeated for a second.
    for (int i = 0; i <= fps_; ++i) {
      if (Status s = Put(last); !s) return s;
    }
    if (Status s = Send(nullptr); !s) return s;
    if (int e = av_write_trailer(format_); e < 0) return Status::Fail(AvReason(e));
    avio_flush(format_->pb);
    return std::move(bytes_);
  }

 private:
  // Odd sizes round up by one, so 641x481 is coded as 642x482, because 4:2:0 chroma covers two by
  // two pixels.
  Mp4Encoder(int width, int height, int fps)
      : width_(width),
        height_(height),
        fps_(fps),
        codedWidth_(width + width % 2),
        codedHeight_(height + height % 2) {}

  Status Open() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec) return Status::Fail("MP4: no H.264 encoder is installed");
    if (avformat_alloc_output_context2(&format_, nullptr, "mp4", nullptr) < 0 || !format_) {
      return Status::Fail("MP4: no MP4 writer is installed");
    }
    codec_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!codec_ || !frame_ || !packet_) return Status::Fail("MP4: out of memory");
    codec_->width = codedWidth_;
    codec_->height = codedHeight_;
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    codec_->time_base = AVRational{1, fps_};
    codec_->framerate = AVRational{fps_, 1};
    codec_->gop_size = 10 * fps_;
    // One thread: the painting has the other core. No look-ahead, so no frame waits inside.
    codec_->thread_count = 1;
    // MP4 keeps the codec's headers in the stream's extradata, and this flag must be set before
    // avcodec_open2 for them to go there.
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (std::strcmp(codec->name, "libx264") == 0) {
      av_opt_set(codec_->priv_data, "preset", "veryfast", 0);
      av_opt_set(codec_->priv_data, "tune", "zerolatency", 0);
    }
    if (int e = avcodec_open2(codec_, codec, nullptr); e < 0) return Status::Fail(AvReason(e));
    AVStream* stream = avformat_new_stream(format_, nullptr);
    if (!stream) return Status::Fail("MP4: out of memory");
    stream->time_base = codec_->time_base;
    // The stream copies the codec's parameters only after the codec is open, when its extradata
    // exists.
    if (int e = avcodec_parameters_from_context(stream->codecpar, codec_); e < 0) {
      return Status::Fail(AvReason(e));
    }
    constexpr int kBufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer) return Status::Fail("MP4: out of memory");
    // Writes and seeks go to Write and Seek on this object, into bytes_ rather than a file, and
    // there is no read callback.
    format_->pb = avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &Mp4Encoder::Write,
                                     &Mp4Encoder::Seek);
    if (!format_->pb) {
      av_free(buffer);
      return Status::Fail("MP4: out of memory");
    }
    if (int e = avformat_write_header(format_, nullptr); e < 0) return Status::Fail(AvReason(e));
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = codedWidth_;
    frame_->height = codedHeight_;
    if (int e = av_frame_get_buffer(frame_, 0); e < 0) return Status::Fail(AvReason(e));
    // The scaler only converts colours at the coded size; any change of size has already happened
    // in Put.
    scale_ = sws_getContext(codedWidth_, codedHeight_, AV_PIX_FMT_RGB0, codedWidth_, codedHeight_,
                            AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scale_) return Status::Fail("MP4: cannot convert the colours");
    return Status();
  }

  // Writes at at_ and grows bytes_ only past its end, so after a Seek back the index overwrites
  // bytes in place. For example, with 1000 bytes and at_ 16, an 8-byte write fills bytes 16 to 23
  // and the size stays 1000.
  static int Write(void* opaque, uint8_t* data, int size) {
    auto* e = static_cast<Mp4Encoder*>(opaque);
    if (e->at_ + size > e->bytes_.size()) e->bytes_.resize(e->at_ + size);
    std::memcpy(e->bytes_.data() + e->at_, data, size);
    e->at_ += size;
    return size;
  }
  // AVSEEK_SIZE asks for the whole length. A target past the end is accepted, and the next Write
  // grows bytes_ to reach it.
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* e = static_cast<Mp4Encoder*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return static_cast<int64_t>(e->bytes_.size());
    int64_t to = offset;
    if (whence == SEEK_CUR) to += static_cast<int64_t>(e->at_);
    if (whence == SEEK_END) to += static_cast<int64_t>(e->bytes_.size());
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
    if (to < 0) return AVERROR(EINVAL);
    e->at_ = static_cast<size_t>(to);
    return to;
  }

  Status Put(FrameView frame) {
    // The coded size is even: an odd last row or column repeats its neighbour.
    const uint32_t* pixels = Fitted(frame, width_, height_, &fitted_);
    // For 5x3 coded as 6x4, row 3 repeats row 2 and column 5 repeats column 4.
    if (codedWidth_ != width_ || codedHeight_ != height_) {
      padded_.resize(static_cast<size_t>(codedWidth_) * codedHeight_);
      for (int y = 0; y < codedHeight_; ++y) {
        const uint32_t* from = pixels + static_cast<size_t>(std::min(y, height_ - 1)) * width_;
        uint32_t* to = padded_.data() + static_cast<size_t>(y) * codedWidth_;
        std::memcpy(to, from, width_ * sizeof(uint32_t));
        if (codedWidth_ != width_) to[width_] = from[width_ - 1];
      }
      pixels = padded_.data();
    }
    // The codec may still hold the previous frame's buffers, so this gives frame_ buffers of its
    // own before they are overwritten.
    if (int e = av_frame_make_writable(frame_); e < 0) return Status::Fail(AvReason(e));
    const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(pixels)};
    const int stride[1] = {codedWidth_ * 4};
    sws_scale(scale_, source, stride, 0, codedHeight_, frame_->data, frame_->linesize);
    frame_->pts = pts_++;
    return Send(frame_);
  }

  // A null frame puts the codec into draining. Every packet it has ready is written, and EAGAIN
  // (it needs more input) or EOF (it is drained) ends the loop without a failure.
  Status Send(AVFrame* frame) {
    int e = avcodec_send_frame(codec_, frame);
    if (e < 0) return Status::Fail(AvReason(e));
    while ((e = avcodec_receive_packet(codec_, packet_)) >= 0) {
      // The muxer may have changed the stream's time base when it wrote the header, so packet
      // times are converted to it.
      av_packet_rescale_ts(packet_, codec_->time_base, format_->streams[0]->time_base);
      packet_->stream_index = 0;
      e = av_interleaved_write_frame(format_, packet_);
      if (e < 0) return Status::Fail(AvReason(e));
    }
    if (e != AVERROR(EAGAIN) && e != AVERROR_EOF) return Status::Fail(AvReason(e));
    return Status();
  }

  int width_, height_, fps_, codedWidth_, codedHeight_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scale_ = nullptr;
  int64_t pts_ = 0;
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
  std::vector<uint32_t> fitted_, padded_;
};

}  // namespace

}  // namespace nb::timelapse

// The module's exported entry, which mp4_module.cpp finds with dlsym. The caller owns the encoder
// returned; on failure, null is returned and *why holds the reason.
extern "C" [[gnu::visibility("default")]] nb::timelapse::Encoder* NB_MP4_OPEN(int width, int height,
                                                                              int fps,
                                                                              std::string* why) {
  // FFmpeg's libraries would otherwise report each file's statistics on standard error.
  av_log_set_level(AV_LOG_ERROR);
  auto made = nb::timelapse::Mp4Encoder::Make(width, height, fps);
  if (!made) {
    *why = made.status().reason();
    return nullptr;
  }
  return made->release();
}
