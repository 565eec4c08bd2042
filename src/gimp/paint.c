#include "gimp/paint.h"

#include <glib/gi18n-lib.h>
#include <libgimp/gimp.h>
#include <math.h>
#include <string.h>

#include "core/render_widths.h"
#include "nubaros/nubaros.h"

enum { kMinWidth = NB_MIN_RENDER_WIDTH, kMaxWidth = NB_MAX_RENDER_WIDTH };

static gboolean ends_with_full(const gchar* steps) {
  const gchar* last = strrchr(steps, ',');
  return strcmp(last ? last + 1 : steps, "full") == 0;
}

static gboolean all_digits(const gchar* text) {
  for (const gchar* c = text; *c; c++) {
    if (!g_ascii_isdigit(*c)) return FALSE;
  }
  return TRUE;
}

/* What the procedure refuses before any painting, or null. */
static gchar* check_drawable(gint32 image, gint32 drawable, const NbValues* v) {
  if (!gimp_item_is_layer(drawable)) {
    return g_strdup(_("nubaros paints layers: choose a layer rather than a channel or a mask."));
  }
  if (gimp_image_base_type(image) != GIMP_RGB) {
    return g_strdup(
        _("nubaros paints RGB images. Convert the image to RGB first (Image ▸ Mode ▸ RGB)."));
  }
  const gint width = gimp_drawable_width(drawable);
  if (width < kMinWidth || width > kMaxWidth) {
    return g_strdup_printf(
        _("nubaros paints layers %d to %d pixels wide; this one is %d pixels wide."), kMinWidth,
        kMaxWidth, width);
  }
  if (!ends_with_full(v->steps)) {
    return g_strdup_printf(
        _("The steps must end with a full-size save (full, 1024x768 保存) that becomes the "
          "layer: %s"),
        v->steps);
  }
  if (!all_digits(v->seed)) {
    return g_strdup_printf(_("The seed must be decimal digits: %s"), v->seed);
  }
  if (*v->brush && strcmp(v->brush, "fine") != 0 && strcmp(v->brush, "pad") != 0) {
    return g_strdup_printf(_("The brush must be fine or pad: %s"), v->brush);
  }
  return NULL;
}

/* The options of the batch mode's `paint --width photo --shape photo` with these values. */
static nubaros_options* make_options(const NbValues* v, gchar** error) {
  nubaros_options* options = nubaros_options_new();
  if (!options) {
    *error = g_strdup(nubaros_status_text(NUBAROS_NO_MEMORY));
    return NULL;
  }
  gboolean ok = nubaros_options_set(options, "steps", v->steps) == NUBAROS_OK &&
                nubaros_options_set(options, "width", "photo") == NUBAROS_OK &&
                nubaros_options_set(options, "shape", "photo") == NUBAROS_OK;
  if (ok && *v->seed) ok = nubaros_options_set(options, "seed", v->seed) == NUBAROS_OK;
  // fine is the default: left out, a library without the brush option still paints it.
  if (ok && strcmp(v->brush, "pad") == 0) {
    ok = nubaros_options_set(options, "brush", v->brush) == NUBAROS_OK;
  }
  gchar** lines = g_strsplit(v->settings, "\n", -1);
  for (gchar** line = lines; ok && *line; line++) {
    g_strchomp(*line);
    if (**line) ok = nubaros_options_set(options, "set", *line) == NUBAROS_OK;
  }
  g_strfreev(lines);
  if (!ok) {
    *error = g_strdup(nubaros_options_error(options));
    nubaros_options_free(options);
    return NULL;
  }
  return options;
}

/* The drawable's pixels as GIMP exports them: 8-bit R'G'B'(A), rows one after another. */
static guchar* read_pixels(gint32 drawable, gint width, gint height, gint channels) {
  guchar* pixels = g_try_malloc((gsize)width * height * channels);
  if (!pixels) return NULL;
  GeglBuffer* buffer = gimp_drawable_get_buffer(drawable);
  gegl_buffer_get(buffer, GEGL_RECTANGLE(0, 0, width, height), 1.0,
                  babl_format(channels == 4 ? "R'G'B'A u8" : "R'G'B' u8"), pixels,
                  GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
  g_object_unref(buffer);
  return pixels;
}

typedef struct {
  gint shown; /* thousandths */
} Progress;

/* Runs on the painting's thread while the calling thread waits inside the library, so the
 * plug-in's pipe to GIMP is never written from two threads at once. GIMP's Cancel ends the
 * plug-in itself, before any layer exists. */
static int on_progress(void* user, int64_t done, int64_t total) {
  Progress* p = user;
  const gint now = total > 0 ? (gint)(done * 1000 / total) : 0;
  if (now != p->shown) {
    p->shown = now;
    gimp_progress_update(now / 1000.0);
  }
  return 1;
}

/* The painting's last save when it is the full-size save of a width x height drawable. */
static const guint8* full_save(const nubaros_result* result, gint width, gint height,
                               gint* save_height) {
  const size_t count = nubaros_result_save_count(result);
  const uint8_t* pixels = NULL;
  int w = 0;
  if (count == 0 || nubaros_result_save(result, count - 1, &pixels, &w, save_height) != NUBAROS_OK)
    return NULL;
  const gint last_row = (gint)floor((double)height / width * (width - 1));
  return w == width + 4 && *save_height > last_row ? pixels : NULL;
}

/* Every message of the painting, one a line. */
static gchar* joined_messages(const nubaros_result* result) {
  GString* text = g_string_new(NULL);
  for (size_t i = 0; i < nubaros_result_message_count(result); i++) {
    if (text->len) g_string_append_c(text, '\n');
    g_string_append(text, nubaros_result_message(result, i));
  }
  return g_string_free(text, FALSE);
}

/* The full-size save cropped to the drawable at its top-left; rows below the painted area, which
 * a drawable taller than wide has, repeat the last painted row. */
static void write_layer(gint32 layer, const guint8* save, gint width, gint height) {
  const gint last_row = (gint)floor((double)height / width * (width - 1));
  const gsize save_stride = (gsize)(width + 4) * 3, stride = (gsize)width * 3;
  GeglBuffer* buffer = gimp_drawable_get_buffer(layer);
  const Babl* format = babl_format("R'G'B' u8");
  for (gint y = 0; y < height; y++) {
    const guint8* row = save + (gsize)MIN(y, last_row) * save_stride;
    gegl_buffer_set(buffer, GEGL_RECTANGLE(0, y, width, 1), 0, format, row, stride);
  }
  gegl_buffer_flush(buffer);
  g_object_unref(buffer);
  gimp_drawable_update(layer, 0, 0, width, height);
}

static void add_layer(gint32 image, gint32 drawable, const guint8* save, guint64 seed) {
  const gint width = gimp_drawable_width(drawable), height = gimp_drawable_height(drawable);
  gint x = 0, y = 0;
  gimp_drawable_offsets(drawable, &x, &y);
  gchar number[24];
  g_snprintf(number, sizeof number, "%" G_GUINT64_FORMAT, seed);
  gchar* name = g_strdup_printf(_("nubaros painting (seed %s)"), number);

  gimp_image_undo_group_start(image);
  const gint32 layer = gimp_layer_new(image, name, width, height, GIMP_RGB_IMAGE, 100.0,
                                      gimp_image_get_default_new_layer_mode(image));
  g_free(name);
  gimp_image_insert_layer(image, layer, gimp_item_get_parent(drawable),
                          gimp_image_get_item_position(image, drawable));
  gimp_layer_set_offsets(layer, x, y);
  write_layer(layer, save, width, height);
  // A selection limits the painting as it limits GIMP's own filters, but undestructively.
  if (!gimp_selection_is_empty(image)) {
    gimp_layer_add_alpha(layer);
    gimp_layer_add_mask(layer, gimp_layer_create_mask(layer, GIMP_ADD_MASK_SELECTION));
  }
  gimp_image_set_active_layer(image, layer);
  gimp_image_undo_group_end(image);
}

gboolean nb_paint_drawable(gint32 image, gint32 drawable, NbValues* values, gchar** error) {
  if (!*values->steps) g_strlcpy(values->steps, NB_GIMP_DEFAULT_STEPS, sizeof values->steps);
  *error = check_drawable(image, drawable, values);
  if (*error) return FALSE;
  nubaros_options* options = make_options(values, error);
  if (!options) return FALSE;

  const gint width = gimp_drawable_width(drawable), height = gimp_drawable_height(drawable);
  const gint channels = gimp_drawable_has_alpha(drawable) ? 4 : 3;
  guchar* pixels = read_pixels(drawable, width, height, channels);
  if (!pixels) {
    nubaros_options_free(options);
    *error = g_strdup(nubaros_status_text(NUBAROS_NO_MEMORY));
    return FALSE;
  }
  gimp_progress_init(_("Painting with nubaros"));
  Progress progress = {-1};
  nubaros_result* result = NULL;
  const nubaros_status status =
      nubaros_paint_pixels(options, pixels, width, height, (size_t)width * channels, channels,
                           on_progress, &progress, &result);
  g_free(pixels);
  nubaros_options_free(options);
  gimp_progress_end();

  gint save_height = 0;
  const guint8* save = NULL;
  if (status == NUBAROS_OK || status == NUBAROS_INCOMPLETE) {
    save = full_save(result, width, height, &save_height);
  }
  if (save) {
    // Whatever the painting said (a refused step) is worth reading, though it painted.
    for (size_t i = 0; i < nubaros_result_message_count(result); i++) {
      gimp_message(nubaros_result_message(result, i));
    }
    add_layer(image, drawable, save, nubaros_result_seed(result));
    g_snprintf(values->seed, sizeof values->seed, "%" G_GUINT64_FORMAT,
               nubaros_result_seed(result));
  } else {
    // What the painting said (the refused full-size save's message) says it best.
    *error = result ? joined_messages(result) : g_strdup("");
    if (!**error) {
      g_free(*error);
      if (result && *nubaros_result_error(result)) {
        *error = g_strdup(nubaros_result_error(result));
      } else if (status == NUBAROS_OK || status == NUBAROS_INCOMPLETE) {
        *error = g_strdup(_("The painting made no full-size save."));
      } else {
        *error = g_strdup(nubaros_status_text(status));
      }
    }
  }
  nubaros_result_free(result);
  return save != NULL;
}
