"""nubaros: turns a photograph into a painting, from a NumPy array or a picture file.

    import nubaros
    painting = nubaros.paint(pixels, seed=7)      # pixels: (rows, columns, 3 or 4) uint8
    painting.pixels                               # the last save, (rows, columns, 3) uint8

The painting is, byte for byte, the one `nubaros paint` saves for the same picture, options and
seed. The options are the batch mode's (`nubaros paint --help`); a painting runs without the GIL.
"""

import json
import os
import operator

import numpy as np

from . import _nubaros

__all__ = ["paint", "paint_file", "Painting", "Stopped", "IncompleteError", "__version__"]

__version__ = _nubaros.version()


class Stopped(Exception):
    """The progress function returned False: the painting stopped and kept nothing."""


class IncompleteError(RuntimeError):
    """Painted, but not all as asked (a step refused, a file read only in part).

    `painting` holds what was made; the message says why."""

    def __init__(self, message, painting):
        super().__init__(message)
        self.painting = painting


class Painting:
    """What a painting made: `saves` (each save's (rows, columns, 3) uint8 array, in the order
    the steps made them), `pixels` (the last save), `seed`, `messages` and `report` (a dict with
    the keys of `nubaros paint --report`)."""

    __slots__ = ("saves", "seed", "messages", "report")

    def __init__(self, saves, seed, messages, report):
        self.saves = saves
        self.seed = seed
        self.messages = messages
        self.report = report

    @property
    def pixels(self):
        return self.saves[-1] if self.saves else None

    def __repr__(self):
        shapes = ", ".join("x".join(map(str, s.shape[1::-1])) for s in self.saves)
        return f"<nubaros.Painting seed={self.seed} saves=[{shapes}]>"


def _whole(name, value):
    try:
        return str(operator.index(value))
    except TypeError:
        raise TypeError(f"{name} must be a whole number, not {type(value).__name__}") from None


def _options(steps, seed, width, shape, upright, brush, settings, threads, preset, like):
    options = [("steps", str(steps))]
    if seed is not None:
        options.append(("seed", _whole("seed", seed)))
    if width is not None:
        options.append(("width", width if width == "photo" else _whole("width", width)))
    options.append(("shape", str(shape)))
    if upright:
        options.append(("upright", None))
    # "fine" is the batch mode's brush when none is named.
    if brush != "fine":
        options.append(("brush", str(brush)))
    if settings is not None:
        if not hasattr(settings, "items"):
            raise TypeError("settings must be a dict of control names to values")
        for name, value in settings.items():
            options.append(("set", f"{name}={value}"))
    if threads is not None:
        options.append(("threads", _whole("threads", threads)))
    if preset is not None:
        options.append(("preset", str(preset)))
    if like is not None:
        options.append(("like", str(like)))
    return options


def _finish(outcome):
    status, error, seed, saves, messages, report = outcome
    painting = Painting(saves, seed, messages, json.loads(report) if report else None)
    if status == 0:
        return painting
    if status in (_nubaros.BAD_ARGUMENT, _nubaros.BAD_OPTION, _nubaros.BAD_PICTURE):
        raise ValueError(error)
    if status == _nubaros.STOPPED:
        raise Stopped(error)
    if status == _nubaros.NO_MEMORY:
        raise MemoryError(error)
    if status == _nubaros.INCOMPLETE:
        raise IncompleteError(error, painting)
    raise RuntimeError(error)


def paint(pixels, *, steps="line,surface,save", seed=None, width=None, shape="4:3",
          upright=False, brush="fine", settings=None, threads=None, progress=None,
          preset=None, like=None):
    """Paints a picture held in memory and returns a Painting.

    pixels: anything numpy.asarray makes a uint8 array of (rows, columns, 3) RGB or
    (rows, columns, 4) RGBA (straight alpha, laid on white paper), such as a PIL image.
    steps, seed, width ("photo" or a number), shape ("4:3" or "photo"), upright, brush, threads,
    preset and like are `nubaros paint`'s options of those names; settings a dict of control
    names to values, as --set NAME=VALUE. progress(done, total) is called from the painting's
    thread as it goes on; returning False stops it (Stopped is raised). Ctrl+C stops it too.
    Raises TypeError or ValueError for bad input, with the library's message."""
    array = np.asarray(pixels)
    if array.dtype != np.uint8:
        raise TypeError(f"pixels must be uint8, not {array.dtype}")
    if array.ndim != 3 or array.shape[2] not in (3, 4):
        raise ValueError(f"pixels must be (rows, columns, 3) or (rows, columns, 4), not {array.shape}")
    if array.strides[2] != 1 or array.strides[1] != array.shape[2] or array.strides[0] < 0:
        array = np.ascontiguousarray(array)
    options = _options(steps, seed, width, shape, upright, brush, settings, threads, preset, like)
    return _finish(_nubaros.paint(options, array, None, progress))


def paint_file(path, *, steps="line,surface,save", seed=None, width=None, shape="4:3",
               upright=False, brush="fine", settings=None, threads=None, progress=None,
               preset=None, like=None):
    """Paints a JPEG, PNG or BMP file as `nubaros paint` reads it (orientation, colour profile,
    transparency) and returns a Painting; the options are those of paint()."""
    options = _options(steps, seed, width, shape, upright, brush, settings, threads, preset, like)
    return _finish(_nubaros.paint(options, None, os.fsdecode(path), progress))
