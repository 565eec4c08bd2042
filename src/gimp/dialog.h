/* The plug-in's dialog: the steps, the seed, the brush and the settings the steps read. */
#ifndef NUBAROS_GIMP_DIALOG_H
#define NUBAROS_GIMP_DIALOG_H

#include <glib.h>

#include "gimp/values.h"

/* Shows the dialog with `values` and writes the chosen ones back; FALSE when cancelled. */
gboolean nb_dialog(NbValues* values, gint32 image, gint32 drawable);

#endif /* NUBAROS_GIMP_DIALOG_H */
