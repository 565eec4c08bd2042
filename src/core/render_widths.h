#pragma once
/* The painted widths a full-size render takes, for the engine and the GIMP plug-in (C) alike. */
#define NB_MIN_RENDER_WIDTH 512
#define NB_MAX_RENDER_WIDTH 8192
