/* A layer painted by libnubaros from a drawable's pixels and added above it. */
#ifndef NUBAROS_GIMP_PAINT_H
#define NUBAROS_GIMP_PAINT_H

#include <glib.h>

#include "gimp/values.h"

/* Paints `drawable` of `image` with `values` at the drawable's own width and shape and adds the
 * painting above it as a new active layer of the drawable's size and offsets, the whole change
 * one undo step. A selection masks the new layer (a layer mask made from it). Messages the
 * painting shows go to GIMP's messages. On a refusal returns FALSE with *error saying why (free
 * with g_free) and leaves the image as it was. values->seed becomes the seed painted with. */
gboolean nb_paint_drawable(gint32 image, gint32 drawable, NbValues* values, gchar** error);

#endif /* NUBAROS_GIMP_PAINT_H */
