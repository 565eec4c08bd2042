/* The GIMP 2.10 plug-in: the procedure plug-in-nubaros-paint, its run modes and its texts. */
#include <glib/gi18n-lib.h>
#include <libgimp/gimp.h>
#include <locale.h>
#include <string.h>

#include "core/render_widths.h"
#include "gimp/dialog.h"
#include "gimp/paint.h"
#include "gimp/values.h"
#include "nubaros/nubaros.h"

/* The catalogues: beside the plug-in as installed (its folder relative to the locale folder is
 * fixed at build time), so that the build folder and an unpacked package find their own;
 * otherwise the installed ones. */
static gchar* locale_dir(void) {
  // /proc/self/exe is Linux's link to the running program; when it cannot be read, exe is null and
  // the installed catalogue folder is used.
  gchar* exe = g_file_read_link("/proc/self/exe", NULL);
  if (exe) {
    gchar* folder = g_path_get_dirname(exe);
    gchar* dir = g_build_filename(folder, NB_GIMP_LOCALE_FROM_PLUGIN, NULL);
    g_free(folder);
    g_free(exe);
    // Only an existing folder is taken, so a plug-in without catalogues beside it falls back to
    // the installed ones.
    if (g_file_test(dir, G_FILE_TEST_IS_DIR)) return dir;
    g_free(dir);
  }
  return g_strdup(NB_GIMP_LOCALEDIR);
}

// Returns the catalogue folder, which the caller frees: query hands it to
// gimp_plugin_domain_register, while run only needs the binding.
static gchar* init_i18n(void) {
  setlocale(LC_ALL, "");
  // Numbers in settings are read the batch mode's way whatever the language.
  setlocale(LC_NUMERIC, "C");
  gchar* dir = locale_dir();
  bindtextdomain(NB_GIMP_DOMAIN, dir);
  bind_textdomain_codeset(NB_GIMP_DOMAIN, "UTF-8");
  return dir;
}

static void query(void) {
  // run reads run-mode, image and drawable at indexes 0 to 2, and take_parameters reads steps,
  // settings, seed and brush at 3 to 6, so these seven entries must keep this order.
  static const GimpParamDef args[] = {
      {GIMP_PDB_INT32, "run-mode",
       "The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1), RUN-WITH-LAST-VALS (2) }"},
      {GIMP_PDB_IMAGE, "image", "Input image"},
      {GIMP_PDB_DRAWABLE, "drawable",
       "Input drawable: a layer " G_STRINGIFY(NB_MIN_RENDER_WIDTH) " to " G_STRINGIFY(
           NB_MAX_RENDER_WIDTH) " pixels wide"},
      {GIMP_PDB_STRING, "steps",
       "Comma-separated steps as nubaros paint --steps, ending with full (\"\": auto,full)"},
      {GIMP_PDB_STRING, "settings",
       "NAME=VALUE entries, one a line, each as nubaros paint --set (may be empty)"},
      {GIMP_PDB_STRING, "seed", "Seed of the strokes, decimal digits (\"\": from the clock)"},
      {GIMP_PDB_STRING, "brush", "fine or pad, as nubaros paint --brush (\"\": fine)"},
  };
  gchar* dir = init_i18n();
  gimp_plugin_domain_register(NB_GIMP_DOMAIN, dir);
  g_free(dir);
  gchar* version = g_strdup_printf("nubaros %s", nubaros_version());
  gimp_install_procedure(
      NB_GIMP_PROCEDURE, N_("Turn the layer into a painting with nubaros"),
      "Paints the drawable's pixels as nubaros paint --width photo --shape photo paints a photo "
      "with the same steps, settings, seed and brush, and adds the full-size save, cropped to the "
      "drawable, as a new layer above it. The steps must end with full. The drawable must be an "
      "RGB layer " G_STRINGIFY(NB_MIN_RENDER_WIDTH) " to " G_STRINGIFY(
          NB_MAX_RENDER_WIDTH) " pixels wide and at most 4 times as tall as wide. A selection "
      "becomes the new layer's mask.",
      "nubaros developers", "nubaros developers", version, N_("_nubaros Painting..."), "*",
      GIMP_PLUGIN, G_N_ELEMENTS(args), 0, args, NULL);
  g_free(version);
  gimp_plugin_menu_register(NB_GIMP_PROCEDURE, "<Image>/Filters/Artistic");
}

/* The remembered values, or the defaults. */
static void last_values(NbValues* values) {
  // Zeroing makes every field "" when nothing is remembered, which nb_paint_drawable reads as the
  // default steps, a seed from the clock and the fine brush.
  memset(values, 0, sizeof *values);
  // A block of another size is ignored, since its fields would not line up with this NbValues.
  if (gimp_get_data_size(NB_GIMP_PROCEDURE) == sizeof *values) {
    gimp_get_data(NB_GIMP_PROCEDURE, values);
    // A block from elsewhere must still hold strings.
    values->steps[sizeof values->steps - 1] = '\0';
    values->settings[sizeof values->settings - 1] = '\0';
    values->seed[sizeof values->seed - 1] = '\0';
    values->brush[sizeof values->brush - 1] = '\0';
  }
}

/* The four string parameters; FALSE when one does not fit the values kept between runs. */
static gboolean take_parameters(const GimpParam* param, NbValues* values) {
  // The && stops at the first parameter that does not fit; that field is cleared by nb_values_copy
  // and the later ones stay zeroed.
  memset(values, 0, sizeof *values);
  return nb_values_copy(values->steps, sizeof values->steps, param[3].data.d_string) &&
         nb_values_copy(values->settings, sizeof values->settings, param[4].data.d_string) &&
         nb_values_copy(values->seed, sizeof values->seed, param[5].data.d_string) &&
         nb_values_copy(values->brush, sizeof values->brush, param[6].data.d_string);
}

static void run(const gchar* name, gint nparams, const GimpParam* param, gint* nreturn_vals,
                GimpParam** return_vals) {
  // Static because GIMP reads the returned values after run returns.
  static GimpParam results[2];
  *nreturn_vals = 1;
  *return_vals = results;
  results[0].type = GIMP_PDB_STATUS;
  results[0].data.d_status = GIMP_PDB_SUCCESS;
  // Each call of the procedure needs the locale and the text domain set up again; the folder
  // itself is freed at once.
  g_free(init_i18n());
  // GEGL is set up here, before nb_paint_drawable asks for the drawables' buffers.
  gegl_init(NULL, NULL);

  // With no parameters the mode counts as non-interactive, and the count check below then gives a
  // calling error.
  const GimpRunMode mode = nparams > 0 ? param[0].data.d_int32 : GIMP_RUN_NONINTERACTIVE;
  // Interactive and last-values runs need only the first three parameters, since their strings
  // come from the dialog or the remembered block.
  if (strcmp(name, NB_GIMP_PROCEDURE) != 0 || nparams < 3 ||
      (mode == GIMP_RUN_NONINTERACTIVE && nparams != 7)) {
    results[0].data.d_status = GIMP_PDB_CALLING_ERROR;
    return;
  }
  const gint32 image = param[1].data.d_image, drawable = param[2].data.d_drawable;

  NbValues values;
  gchar* error = NULL;
  if (mode == GIMP_RUN_NONINTERACTIVE) {
    if (!take_parameters(param, &values)) {
      error = g_strdup(_("A parameter is too long."));
    }
  } else {
    // RUN-WITH-LAST-VALS paints with the remembered values without showing the dialog.
    last_values(&values);
    if (mode == GIMP_RUN_INTERACTIVE && !nb_dialog(&values, image, drawable)) {
      results[0].data.d_status = GIMP_PDB_CANCEL;
      return;
    }
  }

  if (!error && nb_paint_drawable(image, drawable, &values, &error)) {
    // Values are stored only after a painting, and values->seed then holds the seed painted with,
    // so the next run starts from that seed rather than an empty one.
    gimp_set_data(NB_GIMP_PROCEDURE, &values, sizeof values);
    if (mode != GIMP_RUN_NONINTERACTIVE) gimp_displays_flush();
    return;
  }
  results[0].data.d_status = GIMP_PDB_EXECUTION_ERROR;
  if (mode == GIMP_RUN_NONINTERACTIVE) {
    // The caller (a script, a batch command) shows it with the procedure's name.
    *nreturn_vals = 2;
    results[1].type = GIMP_PDB_STRING;
    // The error string now belongs to the returned values, so unlike the message branch it is not
    // freed here.
    results[1].data.d_string = error;
  } else {
    gimp_message(error);
    g_free(error);
  }
}

// GIMP calls query to register the procedure and run for each call of it.
const GimpPlugInInfo PLUG_IN_INFO = {NULL, NULL, query, run};

MAIN()
