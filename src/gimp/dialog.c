/*
 * Builds and runs the plug-in's settings dialog and writes the user's choices back into NbValues
 * as text. It adds a steps list, a seed entry with a button that draws a random seed, and a brush
 * list, then two framed groups of list and slider rows built from the Row tables. Every control
 * starts from the values passed in. A Dialog on the stack holds all the widgets while the dialog
 * runs, and the signal handlers receive a pointer to it. When the user presses Paint, read_back
 * writes the settings as "alias=value" lines; in automatic mode the sliders are hidden and left
 * out of those lines.
 */
#include "gimp/dialog.h"

#include <glib/gi18n-lib.h>
#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>
#include <stdlib.h>
#include <string.h>

/* The largest seed the batch mode takes: 2^53 - 1. */
#define NB_MAX_SEED G_GUINT64_CONSTANT(9007199254740991)

// A single list entry: the caption shown to the user and the text stored in the settings.
typedef struct {
  const gchar* caption; /* the window's */
  const gchar* value;   /* as --set takes it: the list's entry, or an alias */
} ListItem;

/* The lists' entries from their one table; the empty text is offered as its alias in brackets,
 * translated: N_("(none)"), N_("(plain)"). */
#define NB_ENTRY(list, text, alias, rule) NB_ITEM_##list(text, text)
// An entry with empty text shows its alias in brackets as the caption and stores the bare alias as
// its value.
#define NB_NO_ENTRY(list, alias, rule) NB_ITEM_##list("(" alias ")", alias)
// The definitions file is included once per list. Each time, one list's item macro expands to an
// initializer and the other's to nothing, so kLineTypes receives only Combo2 entries. NB_ENTRY
// uses the text as both caption and value, and its rule argument is ignored.
#define NB_ITEM_Combo1(caption, value)
#define NB_ITEM_Combo2(caption, value) {caption, value},
static const ListItem kLineTypes[] = {
#include "core/list_entries.def"
};
#undef NB_ITEM_Combo1
#undef NB_ITEM_Combo2
// The macros are swapped here, so kSurfaceTypes receives only Combo1 entries.
#define NB_ITEM_Combo1(caption, value) {caption, value},
#define NB_ITEM_Combo2(caption, value)
static const ListItem kSurfaceTypes[] = {
#include "core/list_entries.def"
};
#undef NB_ITEM_Combo1
#undef NB_ITEM_Combo2
#undef NB_ENTRY
#undef NB_NO_ENTRY

/* One row of settings: a list or a slider, by its name in --set, under the window's caption. */
typedef struct {
  // The key used for the setting in the settings text, and the name passed to nb_setting,
  // nb_list_start and nb_slider_def.
  const gchar* alias;
  // Passed to the label and scale entry without gettext, unlike the tip and the list items.
  const gchar* caption;
  const gchar* tip;
  const ListItem* items; /* null for a slider */
  gsize item_count;
} Row;

/* Two groups as the window has them: the line drawing with the saturation, then the surface
 * painting with the blend. Only the lists are left to the user by the automatic mode. */
static const Row kLineRows[] = {
    {"line-type", "種類", N_("Line type"), kLineTypes, G_N_ELEMENTS(kLineTypes)},
    {"contour", "輪郭 粗密", N_("Contour density: 0 draws no contours, 100 every one"), NULL, 0},
    {"high", "明度境界 明", N_("Brightness boundary, high: 0 draws no level lines"), NULL, 0},
    {"mid", "明度境界 中", N_("Brightness boundary, middle"), NULL, 0},
    {"low", "明度境界 暗", N_("Brightness boundary, low"), NULL, 0},
    {"line-red", "線色 ％ 赤", N_("Line colour, red, percent"), NULL, 0},
    {"line-green", "線色 ％ 緑", N_("Line colour, green, percent"), NULL, 0},
    {"line-blue", "線色 ％ 青", N_("Line colour, blue, percent"), NULL, 0},
    {"saturation", "彩度調節　％", N_("Saturation change, percent"), NULL, 0},
};
static const Row kSurfaceRows[] = {
    {"surface-type", "種類", N_("Surface type"), kSurfaceTypes, G_N_ELEMENTS(kSurfaceTypes)},
    {"density", "粗密", N_("Stroke density"), NULL, 0},
    {"surface-red", "面色 ％ 赤", N_("Surface colour, red, percent"), NULL, 0},
    {"surface-green", "面色 ％ 緑", N_("Surface colour, green, percent"), NULL, 0},
    {"surface-blue", "面色 ％ 青", N_("Surface colour, blue, percent"), NULL, 0},
    {"blend", "元写真合成", N_("Blend with the photo: 0 none, 10 the most"), NULL, 0},
};
// Sizes the controls array; the two groups fill it in sequence, 9 rows and then 6.
enum { kRowCount = G_N_ELEMENTS(kLineRows) + G_N_ELEMENTS(kSurfaceRows) };

// Exactly one of combo and adjust is set for each row; the other stays null because the Dialog is
// zero-initialised.
typedef struct {
  const Row* row;
  GtkWidget* combo;  /* a list */
  GtkObject* adjust; /* a slider */
} Control;

typedef struct {
  GtkWidget* steps;
  GtkWidget* seed;
  GtkWidget* brush;
  Control controls[kRowCount];
  gsize control_count;
  const gchar* custom_steps; /* remembered steps that are none of the choices, or null */
} Dialog;

// An index inside the built-in choices uses that choice's flag. Any other index is the extra entry
// added for custom steps, which counts as automatic if its text contains "auto".
static gboolean automatic(const Dialog* d) {
  const gint i = gtk_combo_box_get_active(GTK_COMBO_BOX(d->steps));
  return i >= 0 && (gsize)i < nb_steps_choice_count ? nb_steps_choices[i].automatic
                                                    : strstr(d->custom_steps, "auto") != NULL;
}

static void show_slider(GtkObject* adjust, gboolean shown) {
  // A GIMP scale entry is made of three widgets, and all three are shown or hidden together.
  GtkWidget* parts[] = {GIMP_SCALE_ENTRY_LABEL(adjust), GIMP_SCALE_ENTRY_SCALE(adjust),
                        GIMP_SCALE_ENTRY_SPINBUTTON(adjust)};
  for (gsize i = 0; i < G_N_ELEMENTS(parts); i++) gtk_widget_set_visible(parts[i], shown);
}

/* The automatic mode sets the sliders itself: only what it leaves is shown. */
static void on_steps_changed(GtkComboBox* combo, Dialog* d) {
  (void)combo;
  // Lists stay visible in every mode; only the sliders are toggled.
  const gboolean sliders = !automatic(d);
  for (gsize i = 0; i < d->control_count; i++) {
    if (d->controls[i].adjust) show_slider(d->controls[i].adjust, sliders);
  }
}

static void on_new_seed(GtkButton* button, Dialog* d) {
  (void)button;
  // Two 32-bit draws make one 64-bit number. Since NB_MAX_SEED + 1 is 2^53, the modulo keeps the
  // low 53 bits, giving a value from 0 to NB_MAX_SEED.
  const guint64 seed = (((guint64)g_random_int() << 32) | g_random_int()) % (NB_MAX_SEED + 1);
  // The largest seed has 16 digits, so 24 bytes leaves room for the digits and the terminating
  // NUL.
  gchar text[24];
  g_snprintf(text, sizeof text, "%" G_GUINT64_FORMAT, seed);
  gtk_entry_set_text(GTK_ENTRY(d->seed), text);
}

// Labels go in column 0, left-aligned, and accept a mnemonic underscore.
static void add_label(GtkTable* table, gint row, const gchar* text) {
  GtkWidget* label = gtk_label_new_with_mnemonic(text);
  gtk_misc_set_alignment(GTK_MISC(label), 0.0, 0.5);
  gtk_table_attach(table, label, 0, 1, row, row + 1, GTK_FILL, GTK_FILL, 0, 0);
  gtk_widget_show(label);
}

// Selects the item whose value equals `now`; when no item matches, the first item is selected.
static GtkWidget* add_list(GtkTable* table, gint row, const Row* r, const gchar* now) {
  GtkWidget* combo = gtk_combo_box_text_new();
  gint active = 0;
  for (gsize i = 0; i < r->item_count; i++) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), gettext(r->items[i].caption));
    // If several items share the same value, the last one is selected.
    if (strcmp(r->items[i].value, now) == 0) active = (gint)i;
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), active);
  add_label(table, row, r->caption);
  gtk_table_attach(table, combo, 1, 3, row, row + 1, GTK_FILL, GTK_FILL, 0, 0);
  gimp_help_set_help_data(combo, gettext(r->tip), NULL);
  gtk_widget_show(combo);
  return combo;
}

/* A frame holding a table of rows, each started from the remembered settings or the table's
 * start. */
static void add_group(Dialog* d, GtkWidget* box, const gchar* title, const Row* rows, gsize n,
                      const gchar* settings) {
  GtkWidget* frame = gimp_frame_new(title);
  gtk_box_pack_start(GTK_BOX(box), frame, FALSE, FALSE, 0);
  gtk_widget_show(frame);
  // Each row has three columns: the label in column 0 and the control across columns 1 to 3.
  GtkWidget* table = gtk_table_new((guint)n, 3, FALSE);
  gtk_table_set_col_spacings(GTK_TABLE(table), 6);
  gtk_table_set_row_spacings(GTK_TABLE(table), 2);
  gtk_container_add(GTK_CONTAINER(frame), table);
  gtk_widget_show(table);
  for (gsize i = 0; i < n; i++) {
    const Row* r = &rows[i];
    // control_count carries over between the two groups, so the second group's controls follow the
    // first's in the array.
    Control* c = &d->controls[d->control_count++];
    c->row = r;
    // The remembered value for this alias, or null; it is freed below after use.
    gchar* now = nb_setting(settings, r->alias);
    if (r->items) {
      c->combo = add_list(GTK_TABLE(table), (gint)i, r, now ? now : nb_list_start(r->alias));
    } else {
      const NbSliderDef* s = nb_slider_def(r->alias);
      // A remembered value is parsed with atoi and clamped. For example, "150" against a maximum
      // of 100 becomes 100, and text that is not a number parses as 0 and is then clamped. With no
      // remembered value, the slider starts at s->start.
      const gdouble value = now ? CLAMP(atoi(now), s->min, s->max) : s->start;
      // The slider is 200 wide with a spin button of 5 characters and 0 digits, steps of 1, and
      // pages of s->large.
      c->adjust =
          gimp_scale_entry_new(GTK_TABLE(table), 0, (gint)i, r->caption, 200, 5, value, s->min,
                               s->max, 1, s->large, 0, TRUE, 0, 0, gettext(r->tip), NULL);
    }
    g_free(now);
  }
}

static void add_steps_row(Dialog* d, GtkTable* table, const gchar* steps) {
  d->steps = gtk_combo_box_text_new();
  gint active = -1;
  for (gsize i = 0; i < nb_steps_choice_count; i++) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(d->steps), nb_steps_choices[i].caption);
    // Steps that match a choice exactly select that choice.
    if (strcmp(nb_steps_choices[i].steps, steps) == 0) active = (gint)i;
  }
  // Steps given to the procedure by a script are offered again as they were.
  if (active < 0 && *steps) {
    // Keeps a pointer to the caller's string, which stays valid while the dialog runs because
    // read_back runs before nb_dialog returns.
    d->custom_steps = steps;
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(d->steps), steps);
    active = (gint)nb_steps_choice_count;
  }
  // Steps that are empty and match no choice fall back to the first choice.
  gtk_combo_box_set_active(GTK_COMBO_BOX(d->steps), MAX(active, 0));
  add_label(table, 0, _("_Steps:"));
  gtk_table_attach(table, d->steps, 1, 3, 0, 1, GTK_FILL, GTK_FILL, 0, 0);
  gimp_help_set_help_data(d->steps, _("The window's buttons, pressed in this order"), NULL);
  gtk_widget_show(d->steps);
}

static void add_seed_row(Dialog* d, GtkTable* table, const gchar* seed) {
  d->seed = gtk_entry_new();
  // The 16-character limit matches the digit count of the largest seed.
  gtk_entry_set_max_length(GTK_ENTRY(d->seed), 16);
  gtk_entry_set_width_chars(GTK_ENTRY(d->seed), 17);
  gtk_entry_set_text(GTK_ENTRY(d->seed), seed);
  gimp_help_set_help_data(
      d->seed,
      _("The same layer, settings, steps and seed paint the same picture; empty: a seed "
        "from the clock"),
      NULL);
  add_label(table, 1, _("S_eed:"));
  gtk_table_attach(table, d->seed, 1, 2, 1, 2, GTK_FILL, GTK_FILL, 0, 0);
  gtk_widget_show(d->seed);
  GtkWidget* button = gtk_button_new_with_mnemonic(_("_New Seed"));
  // Receives a pointer to the Dialog on nb_dialog's stack, which stays valid while gimp_dialog_run
  // runs.
  g_signal_connect(button, "clicked", G_CALLBACK(on_new_seed), d);
  gtk_table_attach(table, button, 2, 3, 1, 2, GTK_FILL, GTK_FILL, 0, 0);
  gtk_widget_show(button);
}

static void add_brush_row(Dialog* d, GtkTable* table, const gchar* brush) {
  d->brush = gtk_combo_box_text_new();
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(d->brush), _("Fine: the print's own strokes"));
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(d->brush),
                                 _("Pad: the pad's painting enlarged (筆も拡大)"));
  // Index 1 is the pad brush; any other stored text selects the fine brush.
  gtk_combo_box_set_active(GTK_COMBO_BOX(d->brush), strcmp(brush, "pad") == 0 ? 1 : 0);
  add_label(table, 2, _("_Brush:"));
  gtk_table_attach(table, d->brush, 1, 3, 2, 3, GTK_FILL, GTK_FILL, 0, 0);
  gtk_widget_show(d->brush);
}

/* The chosen values, the settings being those of the controls shown. */
static void read_back(const Dialog* d, NbValues* values) {
  const gint step = gtk_combo_box_get_active(GTK_COMBO_BOX(d->steps));
  // Casting the index to gsize turns -1 into a large number, so an index outside the built-in
  // choices falls through to the custom steps.
  gchar* steps = g_strdup((gsize)step < nb_steps_choice_count ? nb_steps_choices[step].steps
                                                              : d->custom_steps);
  // Lists are written in every mode; slider values are written only when the steps are not
  // automatic.
  const gboolean sliders = !automatic(d);
  GString* settings = g_string_new(NULL);
  for (gsize i = 0; i < d->control_count; i++) {
    const Control* c = &d->controls[i];
    if (c->combo) {
      const gint item = gtk_combo_box_get_active(GTK_COMBO_BOX(c->combo));
      // Stores the item's value rather than its caption, so an empty entry is saved under its
      // alias.
      g_string_append_printf(settings, "%s=%s\n", c->row->alias, c->row->items[item].value);
    } else if (sliders) {
      g_string_append_printf(settings, "%s=%d\n", c->row->alias,
                             (gint)gtk_adjustment_get_value(GTK_ADJUSTMENT(c->adjust)));
    }
  }
  nb_values_copy(values->steps, sizeof values->steps, steps);
  nb_values_copy(values->settings, sizeof values->settings, settings->str);
  nb_values_copy(values->seed, sizeof values->seed, gtk_entry_get_text(GTK_ENTRY(d->seed)));
  // Trims leading and trailing whitespace from the stored seed in place.
  g_strstrip(values->seed);
  nb_values_copy(values->brush, sizeof values->brush,
                 gtk_combo_box_get_active(GTK_COMBO_BOX(d->brush)) == 1 ? "pad" : "fine");
  g_string_free(settings, TRUE);
  g_free(steps);
}

gboolean nb_dialog(NbValues* values, gint32 image, gint32 drawable) {
  (void)image;
  gimp_ui_init("nubaros", FALSE);
  GtkWidget* dialog = gimp_dialog_new(_("nubaros Painting"), "nubaros", NULL, 0,
                                      gimp_standard_help_func, NB_GIMP_PROCEDURE, GTK_STOCK_CANCEL,
                                      GTK_RESPONSE_CANCEL, _("_Paint"), GTK_RESPONSE_OK, NULL);
  // Puts the Paint button first where the platform uses the alternative button order.
  gtk_dialog_set_alternative_button_order(GTK_DIALOG(dialog), GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL,
                                          -1);
  gimp_window_set_transient(GTK_WINDOW(dialog));

  GtkWidget* box = gtk_vbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), box, TRUE, TRUE, 0);
  gtk_widget_show(box);

  // The note shows the drawable's size, which is the size that gets painted.
  gchar* size = g_strdup_printf(_("Paints %d × %d pixels, the layer's own size and shape."),
                                gimp_drawable_width(drawable), gimp_drawable_height(drawable));
  GtkWidget* note = gtk_label_new(size);
  g_free(size);
  gtk_misc_set_alignment(GTK_MISC(note), 0.0, 0.5);
  gtk_box_pack_start(GTK_BOX(box), note, FALSE, FALSE, 0);
  gtk_widget_show(note);

  // Zeroing the Dialog gives control_count 0, null custom steps, and null combo and adjust
  // pointers.
  Dialog d = {0};
  // The top table has three rows: steps in row 0, seed in row 1 and brush in row 2, each built by
  // the matching add_ function.
  GtkWidget* table = gtk_table_new(3, 3, FALSE);
  gtk_table_set_col_spacings(GTK_TABLE(table), 6);
  gtk_table_set_row_spacings(GTK_TABLE(table), 4);
  gtk_box_pack_start(GTK_BOX(box), table, FALSE, FALSE, 0);
  gtk_widget_show(table);
  add_steps_row(&d, GTK_TABLE(table), values->steps);
  add_seed_row(&d, GTK_TABLE(table), values->seed);
  add_brush_row(&d, GTK_TABLE(table), values->brush);

  add_group(&d, box, "線描", kLineRows, G_N_ELEMENTS(kLineRows), values->settings);
  add_group(&d, box, "面描", kSurfaceRows, G_N_ELEMENTS(kSurfaceRows), values->settings);
  // The handler is connected only after every control exists, and is then called once so the
  // sliders start shown or hidden to match the selected steps.
  g_signal_connect(d.steps, "changed", G_CALLBACK(on_steps_changed), &d);
  on_steps_changed(NULL, &d);

  gtk_widget_show(dialog);
  // gimp_dialog_run blocks until the dialog is answered. The values are read only on OK, and
  // before the widgets are destroyed.
  const gboolean ok = gimp_dialog_run(GIMP_DIALOG(dialog)) == GTK_RESPONSE_OK;
  if (ok) read_back(&d, values);
  gtk_widget_destroy(dialog);
  return ok;
}
