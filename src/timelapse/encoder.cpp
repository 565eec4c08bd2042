#include "timelapse/encoder.h"

#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "timelapse/fitted.h"
#include "timelapse/mp4_module.h"

namespace nb::timelapse {

namespace {

class WebpEncoder : public Encoder {
 public:
  static Result<std::unique_ptr<Encoder>> Make(int width, int height, int fps) {
    auto e = std::unique_ptr<WebpEncoder>(new WebpEncoder(width, height, fps));
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) return Status::Fail("libwebp version mismatch");
    options.anim_params.loop_count = 0;
    options.anim_params.bgcolor = 0xFFFFFFFF;
    // Whole frames only: a lossless last frame drawn over part of a lossy one would keep the
    // lossy pixels where the two frames agree, and no longer equal the painting.
    options.kmin = 0;
    options.kmax = 1;
    e->encoder_ = WebPAnimEncoderNew(width, height, &options);
    if (!e->encoder_) return Status::Fail("cannot start the WebP encoder");
    return std::unique_ptr<Encoder>(std::move(e));
  }
  ~WebpEncoder() override {
    if (encoder_) WebPAnimEncoderDelete(encoder_);
  }

  Status Add(FrameView frame) override { return Put(frame, false, 1000 / fps_); }

  Result<std::vector<uint8_t>> Finish(FrameView last) override {
    if (Status s = Put(last, true, 1000); !s) return s;
    // A frame added at the end time closes the last one's duration.
    if (!WebPAnimEncoderAdd(encoder_, nullptr, timestamp_, nullptr)) return Failure();
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder_, &data)) return Failure();
    Result<std::vector<uint8_t>> bytes = EndingExactly(data, last);
    WebPDataClear(&data);
    return bytes;
  }

 private:
  WebpEncoder(int width, int height, int fps) : width_(width), height_(height), fps_(fps) {}

  Status Failure() const {
    const char* e = WebPAnimEncoderGetError(encoder_);
    return Status::Fail(std::string("WebP: ") + (e && *e ? e : "encoding failed"));
  }

  // libwebp merges a last frame equal to the one before, as that one was read in, into it: the
  // file would end on a lossy copy of the painting. Then that frame is stored again, exact.
  Result<std::vector<uint8_t>> EndingExactly(const WebPData& data, FrameView last) {
    const std::unique_ptr<WebPMux, decltype(&WebPMuxDelete)> mux(WebPMuxCreate(&data, 0),
                                                                 &WebPMuxDelete);
    WebPMuxFrameInfo frame;
    uint32_t flags = 0;
    if (!mux || WebPMuxGetFrame(mux.get(), 0, &frame) != WEBP_MUX_OK ||
        WebPMuxGetFeatures(mux.get(), &flags) != WEBP_MUX_OK) {
      return Status::Fail("WebP: cannot read the animation back");
    }
    WebPBitstreamFeatures features;
    const bool exact =
        WebPGetFeatures(frame.bitstream.bytes, frame.bitstream.size, &features) == VP8_STATUS_OK &&
        features.format == 2;  // lossless
    WebPDataClear(&frame.bitstream);
    // Frames all alike come out as one still picture, which holds no frame times: it becomes an
    // animation of the exact picture shown as long as the frames before it, then for its second
    // (one frame alone would be stored as a still picture again).
    const bool single = (flags & ANIMATION_FLAG) == 0;
    if (exact && !single) return std::vector<uint8_t>(data.bytes, data.bytes + data.size);
    const std::unique_ptr<WebPMux, decltype(&WebPMuxDelete)> animation(
        single ? WebPMuxNew() : nullptr, &WebPMuxDelete);
    if (single) {
      const WebPMuxAnimParams params{0xFFFFFFFF, 0};
      frame.id = WEBP_CHUNK_ANMF;
      frame.duration = timestamp_ - 1000;
      frame.dispose_method = WEBP_MUX_DISPOSE_NONE;
      if (!animation || WebPMuxSetAnimationParams(animation.get(), &params) != WEBP_MUX_OK ||
          WebPMuxSetCanvasSize(animation.get(), width_, height_) != WEBP_MUX_OK) {
        return Status::Fail("WebP: cannot store the last frame");
      }
    }
    WebPMux* const target = single ? animation.get() : mux.get();

    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, 0) ||
        !WebPPictureInit(&picture)) {
      return Status::Fail("libwebp version mismatch");
    }
    config.exact = 1;
    picture.use_argb = 1;
    picture.width = width_;
    picture.height = height_;
    WebPMemoryWriter still;
    WebPMemoryWriterInit(&still);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &still;
    const uint32_t* pixels = Fitted(last, width_, height_, &fitted_);
    const bool encoded =
        WebPPictureImportRGBX(&picture, reinterpret_cast<const uint8_t*>(pixels), width_ * 4) &&
        WebPEncode(&config, &picture);
    WebPPictureFree(&picture);
    frame.bitstream = {still.mem, still.size};
    frame.x_offset = frame.y_offset = 0;
    frame.blend_method = WEBP_MUX_NO_BLEND;
    WebPData out;
    WebPDataInit(&out);
    bool placed = encoded && (single || WebPMuxDeleteFrame(target, 0) == WEBP_MUX_OK);
    if (placed && single && frame.duration > 0) {
      placed = WebPMuxPushFrame(target, &frame, 1) == WEBP_MUX_OK;
      frame.duration = 1000;
    }
    placed = placed && WebPMuxPushFrame(target, &frame, 1) == WEBP_MUX_OK &&
             WebPMuxAssemble(target, &out) == WEBP_MUX_OK;
    WebPMemoryWriterClear(&still);
    if (!placed) return Status::Fail("WebP: cannot store the last frame");
    std::vector<uint8_t> bytes(out.bytes, out.bytes + out.size);
    WebPDataClear(&out);
    return bytes;
  }

  Status Put(FrameView frame, bool lossless, int durationMs) {
    WebPConfig config;
    if (!WebPConfigInit(&config)) return Status::Fail("libwebp version mismatch");
    if (lossless) {
      // Exact pixels, at the fastest effort: one frame only.
      if (!WebPConfigLosslessPreset(&config, 0)) return Status::Fail("WebP: bad settings");
      config.exact = 1;
    } else {
      config.quality = 80;
      config.method = 0;
    }
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return Status::Fail("libwebp version mismatch");
    picture.use_argb = lossless ? 1 : 0;
    picture.width = width_;
    picture.height = height_;
    const uint32_t* pixels = Fitted(frame, width_, height_, &fitted_);
    // Colour values are the bytes red, green, blue and an unused one.
    const int ok =
        WebPPictureImportRGBX(&picture, reinterpret_cast<const uint8_t*>(pixels), width_ * 4);
    if (ok) ok_ = WebPAnimEncoderAdd(encoder_, &picture, timestamp_, &config);
    WebPPictureFree(&picture);
    if (!ok) return Status::Fail("WebP: out of memory");
    if (!ok_) return Failure();
    timestamp_ += durationMs;
    return Status();
  }

  int width_, height_, fps_;
  WebPAnimEncoder* encoder_ = nullptr;
  int timestamp_ = 0;
  int ok_ = 1;
  std::vector<uint32_t> fitted_;
};

}  // namespace

const char* ExtensionOf(Kind kind) { return kind == Kind::kWebp ? "webp" : "mp4"; }

Result<std::unique_ptr<Encoder>> MakeEncoder(Kind kind, int width, int height, int fps) {
  if (width < 1 || height < 1 || fps < 1) return Status::Fail("no frame to record");
  if (kind == Kind::kWebp) return WebpEncoder::Make(width, height, fps);
  return OpenMp4Encoder(width, height, fps);
}

}  // namespace nb::timelapse
