/*
 * Builds the dialog's choices and lookups from the shared controls table, and copies and reads the
 * strings kept in NbValues. The table in core/controls.def is expanded twice, each time defining
 * only one kind of entry, so kSliders and kLists keep the table's order and the window's own
 * ranges and starts.
 */
#include "gimp/values.h"

#include <stdbool.h>
#include <string.h>

const NbStepsChoice nb_steps_choices[] = {
    {"auto,full", "お ま か せ → 1024x768 保存", TRUE},
    {"auto,surface,full", "お ま か せ → 面描 → 1024x768 保存", TRUE},
    {"line,surface,full", "線描 → 面描 → 1024x768 保存", FALSE},
    {"line,full", "線描 → 1024x768 保存", FALSE},
};
const gsize nb_steps_choice_count = G_N_ELEMENTS(nb_steps_choices);

/* The window's table of controls, read here so that no range or start is written twice. */
static const NbSliderDef kSliders[] = {
#define NB_SLIDER(name, box, mn, mx, lg, st, alias, l, t, w, h, v) {alias, mn, mx, lg, st},
#define NB_BOX(name, text, l, t, w, h, rgb)
#define NB_LIST(name, text, alias, l, t, w, h, rgb)
#include "core/controls.def"
#undef NB_SLIDER
#undef NB_BOX
#undef NB_LIST
};

typedef struct {
  const gchar* alias;
  const gchar* start;
} NbListDef;

static const NbListDef kLists[] = {
#define NB_SLIDER(name, box, mn, mx, lg, st, alias, l, t, w, h, v)
#define NB_BOX(name, text, l, t, w, h, rgb)
#define NB_LIST(name, text, alias, l, t, w, h, rgb) {alias, text},
#include "core/controls.def"
#undef NB_SLIDER
#undef NB_BOX
#undef NB_LIST
};

const NbSliderDef* nb_slider_def(const gchar* alias) {
  for (gsize i = 0; i < G_N_ELEMENTS(kSliders); i++) {
    // Sliders with an empty alias have no name in --set, so they are skipped and no lookup can
    // match them.
    if (*kSliders[i].alias && strcmp(kSliders[i].alias, alias) == 0) return &kSliders[i];
  }
  return NULL;
}

const gchar* nb_list_start(const gchar* alias) {
  for (gsize i = 0; i < G_N_ELEMENTS(kLists); i++) {
    if (strcmp(kLists[i].alias, alias) == 0) return kLists[i].start;
  }
  return "";
}

gboolean nb_values_copy(gchar* buffer, gsize size, const gchar* text) {
  // g_strlcpy returns the length of the source, so a 24-character seed in the 24-byte field gives
  // 24, fails the test, and the field is cleared rather than cut short.
  if (g_strlcpy(buffer, text ? text : "", size) < size) return TRUE;
  buffer[0] = '\0';
  return FALSE;
}

gchar* nb_setting(const gchar* settings, const gchar* name) {
  gchar** lines = g_strsplit(settings, "\n", -1);
  gchar* value = NULL;
  const gsize length = strlen(name);
  for (gchar** line = lines; *line; line++) {
    // The '=' test keeps a name from matching a longer one that starts with it, such as "width"
    // against "widths=3".
    if (strncmp(*line, name, length) == 0 && (*line)[length] == '=') {
      g_free(value);  // a later entry wins, as with --set
      value = g_strdup(*line + length + 1);
    }
  }
  g_strfreev(lines);
  return value;
}
