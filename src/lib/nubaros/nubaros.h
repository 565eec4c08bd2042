/* nubaros: turns a photograph into a painting, from another program's own memory.
 *
 * The painting is the one `nubaros paint` saves for the same picture, options and seed, byte
 * for byte. A call paints one picture with the options of an options object and returns a
 * result that holds each save's pixels, the messages shown and the report.
 *
 * Strings are UTF-8 and end in NUL. No function aborts, exits, prints or lets an exception out;
 * a failure is a status, and a text says why. Objects are independent: two calls on different
 * objects may run at once on different threads; one object must not be used by two threads at
 * once, except that a result, once made, may be read from any number of threads. */
#ifndef NUBAROS_NUBAROS_H
#define NUBAROS_NUBAROS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define NUBAROS_API __attribute__((visibility("default")))
#else
#define NUBAROS_API
#endif

/// What a call came to.
typedef enum nubaros_status {
  NUBAROS_OK = 0,
  /// A null pointer, a size or stride that cannot be, channels other than 3 or 4, an index
  /// past the end.
  NUBAROS_BAD_ARGUMENT = 1,
  /// An unknown option, a value the batch mode refuses (with its text), or a preset or a
  /// painting for `like` that cannot be used.
  NUBAROS_BAD_OPTION = 2,
  /// The picture cannot be painted: a file that cannot be read as a picture, pixels beyond
  /// the readers' size limit, or a picture refused by the options (too slender for `shape`
  /// photo).
  NUBAROS_BAD_PICTURE = 3,
  /// The progress callback asked to stop; the result holds no save.
  NUBAROS_STOPPED = 4,
  /// The painting does not fit in memory.
  NUBAROS_NO_MEMORY = 5,
  /// Painted, but not all as asked: a step refused (its message says why) or only part of a
  /// file could be read. The result holds the saves that were made.
  NUBAROS_INCOMPLETE = 6,
  /// Something the library did not foresee; the text says what.
  NUBAROS_INTERNAL_ERROR = 7
} nubaros_status;

/// The options of a painting, as `nubaros paint` takes them.
typedef struct nubaros_options nubaros_options;
/// What a painting made.
typedef struct nubaros_result nubaros_result;

/// Called from the painting's thread as it goes on: `done` of `total` (done from 0 to total and
/// never less than before, total the same for the whole call), at each advance and at least
/// about every 50 ms while the painting works. Return nonzero to go on, 0 to stop: the call
/// then returns NUBAROS_STOPPED soon after, keeping nothing, and calls it no more.
typedef int (*nubaros_progress_fn)(void* user, int64_t done, int64_t total);

/// The library's version, such as "0.1.0": that of the `nubaros` program it paints as.
NUBAROS_API const char* nubaros_version(void);

/// A short English text for a status ("stopped"); never null.
NUBAROS_API const char* nubaros_status_text(nubaros_status status);

/// New options: the batch mode's defaults (steps line,surface,save, a seed from the clock,
/// width 1024 for full-size saves). Null when memory is short.
NUBAROS_API nubaros_options* nubaros_options_new(void);

/// Frees the options; null is allowed.
NUBAROS_API void nubaros_options_free(nubaros_options* options);

/// Takes one option of `nubaros paint` by its long name, with or without the leading "--"
/// ("steps", "set", "seed", "width", "upright", "shape", "threads", "preset", "like", "auto",
/// "full-size", and whatever else changes a painting), in the order the command line would
/// give them: "set" may be given again, later values of the others replace earlier ones as
/// they do there. `value` is the option's value; null (or omitted) for a flag such as
/// "upright". An option that does not change a painting in memory (output, format, report,
/// jobs, memory, timelapse, ...) is refused. On a refusal the options are as they were and
/// nubaros_options_error says why, in the batch mode's words.
NUBAROS_API nubaros_status nubaros_options_set(nubaros_options* options, const char* name,
                                               const char* value);

/// Why the last nubaros_options_set was refused; "" after one that was taken. Valid until the
/// next call on the options. Never null (for null options: a text saying so).
NUBAROS_API const char* nubaros_options_error(const nubaros_options* options);

/// Paints a picture held in memory: `height` rows of `width` pixels, each row `stride` bytes
/// after the one before, each pixel `channels` bytes: 3 for RGB, 4 for RGBA (straight alpha,
/// laid on white paper as the picture files' transparency is). The pixels are sRGB and only
/// read. `progress` may be null. Writes a new result to *result (also on failure, with the
/// reason, unless result itself is null or memory is short); free it with nubaros_result_free.
/// Fails with NUBAROS_BAD_ARGUMENT for a null pointer, width or height below 1, channels not 3
/// or 4, or a stride below width x channels; NUBAROS_BAD_PICTURE beyond the readers' size
/// limit; NUBAROS_BAD_OPTION when a preset or painting the options name cannot be used.
NUBAROS_API nubaros_status nubaros_paint_pixels(const nubaros_options* options,
                                                const uint8_t* pixels, int width, int height,
                                                size_t stride, int channels,
                                                nubaros_progress_fn progress, void* user,
                                                nubaros_result** result);

/// Paints a JPEG, PNG or BMP file read by the program's own readers (orientation, colour
/// profile and transparency as `nubaros paint` reads them), as nubaros_paint_pixels does.
/// Fails with NUBAROS_BAD_PICTURE for a file that cannot be read as a picture.
NUBAROS_API nubaros_status nubaros_paint_file(const nubaros_options* options, const char* path,
                                              nubaros_progress_fn progress, void* user,
                                              nubaros_result** result);

/// Frees a result; null is allowed.
NUBAROS_API void nubaros_result_free(nubaros_result* result);

/// The status of the call that made the result.
NUBAROS_API nubaros_status nubaros_result_status(const nubaros_result* result);

/// Why the call failed; "" after NUBAROS_OK. Never null.
NUBAROS_API const char* nubaros_result_error(const nubaros_result* result);

/// The seed the painting used: the options' seed, or the one drawn from the clock.
NUBAROS_API uint64_t nubaros_result_seed(const nubaros_result* result);

/// How many saves the steps made (0 for null).
NUBAROS_API size_t nubaros_result_save_count(const nubaros_result* result);

/// Save `index` (from 0, in the order the steps made them): its pixels as the program writes
/// them to its file, RGB, 3 bytes a pixel, `*height` rows of `*width` pixels, top row first,
/// rows one after the other (stride width x 3). A save at pad size is 516 pixels wide, a
/// full-size save the painted width + 4. The pixels live as long as the result. Fails with
/// NUBAROS_BAD_ARGUMENT (and null pixels, sizes 0) for a null pointer or an index past the end.
NUBAROS_API nubaros_status nubaros_result_save(const nubaros_result* result, size_t index,
                                               const uint8_t** pixels, int* width, int* height);

/// How many messages the painting showed (the window's message boxes and the batch mode's
/// remarks), in order.
NUBAROS_API size_t nubaros_result_message_count(const nubaros_result* result);

/// Message `index` (from 0); null past the end.
NUBAROS_API const char* nubaros_result_message(const nubaros_result* result, size_t index);

/// The report as one JSON object, with the keys of a line of `nubaros paint --report`; "" when
/// the call failed before painting began. Never null.
NUBAROS_API const char* nubaros_result_report(const nubaros_result* result);

#ifdef __cplusplus
}
#endif

#endif /* NUBAROS_NUBAROS_H */
