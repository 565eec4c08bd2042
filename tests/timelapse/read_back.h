/*
 * Decodes an animated WebP into one packed colour value per pixel for each frame, with its end
 * time, and reads back a single-stream MP4's codec, size, pixel format and packet count. Each
 * reader returns a result whose ok stays false when the file cannot be opened or does not match.
 */
#pragma once
// Time-lapse files read back with the decoders a player would use.
#include <webp/demux.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace nb::test {

struct WebpFrames {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<std::vector<uint32_t>> frames;  // colour values, red + 256 x green + 65536 x blue
  std::vector<int> endsMs;                    // when each frame's time ends
};

inline WebpFrames DecodeWebp(const std::vector<uint8_t>& bytes) {
  WebpFrames out;
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return out;
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  const WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (!decoder) return out;
  WebPAnimInfo info;
  if (WebPAnimDecoderGetInfo(decoder, &info)) {
    out.ok = true;
    out.width = static_cast<int>(info.canvas_width);
    out.height = static_cast<int>(info.canvas_height);
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
      uint8_t* rgba = nullptr;
      int timestamp = 0;
      // On a failed frame, ok turns false but the frames decoded before it stay in the result.
      if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) {
        out.ok = false;
        break;
      }
      std::vector<uint32_t> frame(static_cast<size_t>(out.width) * out.height);
      for (size_t i = 0; i < frame.size(); ++i) {
        // Alpha is dropped: the bytes (1, 2, 3, 255) pack to 0x030201.
        frame[i] =
            rgba[4 * i] | rgba[4 * i + 1] << 8 | static_cast<uint32_t>(rgba[4 * i + 2]) << 16;
      }
      out.frames.push_back(std::move(frame));
      out.endsMs.push_back(timestamp);
    }
  }
  // rgba points into a buffer that belongs to the decoder, so each frame is copied out before the
  // next call and before this delete.
  WebPAnimDecoderDelete(decoder);
  return out;
}

struct Mp4Info {
  bool ok = false;
  std::string codec;
  int width = 0, height = 0;
  bool yuv420p = false;
  int frames = 0;  // video packets: one per frame
};

inline Mp4Info ReadMp4(const std::string& path) {
  Mp4Info out;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return out;
  // ok stays false unless stream info is found, there is exactly one stream, and the mov/mp4
  // demuxer opened the file.
  if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1 &&
      std::strcmp(format->iformat->name, "mov,mp4,m4a,3gp,3g2,mj2") == 0) {
    const AVCodecParameters* p = format->streams[0]->codecpar;
    out.ok = p->codec_type == AVMEDIA_TYPE_VIDEO;
    out.codec = avcodec_get_name(p->codec_id);
    out.width = p->width;
    out.height = p->height;
    out.yuv420p = p->format == AV_PIX_FMT_YUV420P;
    AVPacket* packet = av_packet_alloc();
    // Every packet in the file is counted; with a single stream, they all belong to the video.
    while (av_read_frame(format, packet) >= 0) {
      ++out.frames;
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
  }
  // Runs on every path once the file has opened, including when the stream checks fail.
  avformat_close_input(&format);
  return out;
}

}  // namespace nb::test
