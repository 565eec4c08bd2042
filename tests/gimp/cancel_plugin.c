/* A plug-in for the GIMP test alone: it calls plug-in-nubaros-paint with a progress of its own,
 * as a display's progress bar would show it, and presses that progress's Cancel at its first
 * move. It then says in a message what the call returned and how many layers the image has:
 *   "cancel: status S, progress seen N, layers L". */
#include <libgimp/gimp.h>

typedef struct {
  const gchar* callback;
  gint seen;
} Watch;

static void on_start(const gchar* message, gboolean cancelable, gpointer user) {
  (void)message, (void)cancelable, (void)user;
}

static void on_end(gpointer user) { (void)user; }

static void on_text(const gchar* message, gpointer user) { (void)message, (void)user; }

static void on_value(gdouble fraction, gpointer user) {
  Watch* w = user;
  if (fraction > 0 && w->seen++ == 0) gimp_progress_cancel(w->callback);
}

static void query(void) {
  static const GimpParamDef args[] = {
      {GIMP_PDB_INT32, "run-mode", "The run mode"},
      {GIMP_PDB_IMAGE, "image", "Input image"},
      {GIMP_PDB_DRAWABLE, "drawable", "Input drawable"},
  };
  gimp_install_procedure("nubaros-test-cancel", "Cancels plug-in-nubaros-paint", "", "", "", "",
                         NULL, "*", GIMP_PLUGIN, G_N_ELEMENTS(args), 0, args, NULL);
}

static void run(const gchar* name, gint nparams, const GimpParam* param, gint* nreturn_vals,
                GimpParam** return_vals) {
  static GimpParam results[1];
  (void)name, (void)nparams;
  *nreturn_vals = 1;
  *return_vals = results;
  results[0].type = GIMP_PDB_STATUS;
  results[0].data.d_status = GIMP_PDB_SUCCESS;

  static const GimpProgressVtable vtable = {
      .start = on_start, .end = on_end, .set_text = on_text, .set_value = on_value};
  Watch watch = {NULL, 0};
  watch.callback = gimp_progress_install_vtable(&vtable, &watch);
  gint count = 0;
  GimpParam* got =
      gimp_run_procedure("plug-in-nubaros-paint", &count, GIMP_PDB_INT32, GIMP_RUN_NONINTERACTIVE,
                         GIMP_PDB_IMAGE, param[1].data.d_image, GIMP_PDB_DRAWABLE,
                         param[2].data.d_drawable, GIMP_PDB_STRING, "auto,full", GIMP_PDB_STRING,
                         "", GIMP_PDB_STRING, "1", GIMP_PDB_STRING, "fine", GIMP_PDB_END);
  const gint status = count > 0 ? (gint)got[0].data.d_status : -1;
  gimp_destroy_params(got, count);
  gimp_progress_uninstall(watch.callback);

  gint layers = 0;
  g_free(gimp_image_get_layers(param[1].data.d_image, &layers));
  gchar* said =
      g_strdup_printf("cancel: status %d, progress seen %d, layers %d", status, watch.seen, layers);
  gimp_message(said);
  g_free(said);
}

const GimpPlugInInfo PLUG_IN_INFO = {NULL, NULL, query, run};

MAIN()
