/* The values of one painting in GIMP: the procedure's four parameters, remembered between runs
 * (gimp_set_data) as one fixed-size block, and what the dialog offers for them. */
#ifndef NUBAROS_GIMP_VALUES_H
#define NUBAROS_GIMP_VALUES_H

#include <glib.h>

#define NB_GIMP_PROCEDURE "plug-in-nubaros-paint"
#define NB_GIMP_DOMAIN "gimp-nubaros"
/* What empty steps mean: the automatic mode, then the full-size save. */
#define NB_GIMP_DEFAULT_STEPS "auto,full"

typedef struct {
  gchar steps[512];
  gchar settings[2048]; /* NAME=VALUE lines, as --set */
  gchar seed[24];       /* decimal digits; "" for one from the clock */
  gchar brush[8];       /* "fine" or "pad"; "" for fine */
} NbValues;

/* A choice of steps in the dialog: the batch mode's steps and the window's captions. */
typedef struct {
  const gchar* steps;
  const gchar* caption;
  gboolean automatic; /* the automatic mode sets the sliders itself */
} NbStepsChoice;

extern const NbStepsChoice nb_steps_choices[];
extern const gsize nb_steps_choice_count;

/* A slider of the window that a painting reads: its name in --set (the batch mode's alias) and
 * its range and start, from the one table of controls. */
typedef struct {
  const gchar* alias;
  gint min, max, large, start;
} NbSliderDef;

/* The sliders with a name in --set, in the table's order. */
const NbSliderDef* nb_slider_def(const gchar* alias);
/* The start text of a list ("line-type", "surface-type"), from the same table. */
const gchar* nb_list_start(const gchar* alias);

/* True when `text` fitted into `buffer` (of `size` bytes); otherwise the buffer is left "". */
gboolean nb_values_copy(gchar* buffer, gsize size, const gchar* text);

/* The value of NAME in NAME=VALUE lines; null when absent. Free with g_free. */
gchar* nb_setting(const gchar* settings, const gchar* name);

#endif /* NUBAROS_GIMP_VALUES_H */
