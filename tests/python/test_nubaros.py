"""The Python module against the program: the same pixels for the same seed, bad input refused,
progress, stops and paintings on two threads at once."""

import os
import pathlib
import re
import signal
import subprocess
import threading
import time

import numpy as np
import pytest
from PIL import Image

import nubaros

PROGRAM = os.environ.get("NB_PROGRAM", "nubaros")
SOURCE = pathlib.Path(os.environ.get("NB_SOURCE_DIR", pathlib.Path(__file__).parents[2]))


def picture(rows, columns, alpha=False):
    """Gradients, a dark disc and a bright bar; with alpha, transparency rising to the right."""
    y, x = np.mgrid[0:rows, 0:columns]
    out = np.empty((rows, columns, 4 if alpha else 3), np.uint8)
    out[..., 0] = 255 * x // columns
    out[..., 1] = 255 * y // rows
    out[..., 2] = 160 - 100 * x // columns
    disc = (x - columns // 3) ** 2 + (y - rows // 2) ** 2 < (rows // 4) ** 2
    out[disc, :3] = (30, 20, 60)
    out[rows // 5 : rows // 5 + rows // 8, columns // 2 : columns // 2 + columns // 3, :3] = (240, 230, 200)
    if alpha:
        out[..., 3] = np.where(x < columns // 2, 255, 255 - 250 * x // columns)
    return out


def program_saves(folder, photo, *args):
    """The PNGs `nubaros paint` saves for the photo, in the order its steps made them."""
    subprocess.run([PROGRAM, "paint", "-q", "--format", "png", "--report", "report.json", *args, photo.name],
                   cwd=folder, check=True)
    report = (folder / "report.json").read_text()
    names = re.search(r'"saved":\[(.*?)\]', report).group(1)
    return [np.asarray(Image.open(folder / name)) for name in re.findall(r'"([^"]+)"', names)]


@pytest.mark.parametrize("rows,columns,alpha,options,args", [
    (90, 120, False, dict(seed=7, steps="line,surface,save,auto,full", width=600),
     ["--seed", "7", "--steps", "line,surface,save,auto,full", "--width", "600"]),
    (80, 100, True, dict(seed=8, settings={"HScroll3": 90}), ["--seed", "8", "--set", "HScroll3=90"]),
    (100, 60, False, dict(seed=9, steps="auto,full", upright=True, width="photo"),
     ["--seed", "9", "--steps", "auto,full", "--upright", "--width", "photo"]),
])
def test_paints_what_the_program_saves(tmp_path, rows, columns, alpha, options, args):
    pixels = picture(rows, columns, alpha)
    photo = tmp_path / "photo.png"
    Image.fromarray(pixels).save(photo)
    saved = program_saves(tmp_path, photo, *args)
    painting = nubaros.paint(pixels, **options)
    assert len(painting.saves) == len(saved)
    for ours, theirs in zip(painting.saves, saved):
        assert ours.dtype == np.uint8 and ours.shape == theirs.shape
        assert np.array_equal(ours, theirs)
    assert painting.pixels is painting.saves[-1]
    assert painting.seed == options["seed"]
    from_file = nubaros.paint_file(photo, **options)
    assert all(np.array_equal(a, b) for a, b in zip(from_file.saves, saved))
    assert from_file.report["seed"] == options["seed"] and from_file.report["ok"]


def test_transparency_is_white_paper():
    clear = picture(60, 80, alpha=True)
    clear[..., 3] = 0
    white = np.full((60, 80, 3), 255, np.uint8)
    opaque = picture(60, 80, alpha=True)
    opaque[..., 3] = 255
    steps = dict(seed=4, steps="line,surface,save")
    assert np.array_equal(nubaros.paint(clear, **steps).pixels, nubaros.paint(white, **steps).pixels)
    assert np.array_equal(nubaros.paint(opaque, **steps).pixels,
                          nubaros.paint(opaque[..., :3].copy(), **steps).pixels)


def test_takes_slices_and_pil_images():
    whole = picture(120, 160)
    for part in (whole[::2, ::2], whole[10:90], whole[::-1], whole[:, :, ::-1]):
        packed = np.ascontiguousarray(part)
        assert np.array_equal(nubaros.paint(part, seed=3, steps="line,save").pixels,
                              nubaros.paint(packed, seed=3, steps="line,save").pixels)
    image = Image.fromarray(whole)
    assert np.array_equal(nubaros.paint(image, seed=3, steps="line,save").pixels,
                          nubaros.paint(whole, seed=3, steps="line,save").pixels)


@pytest.mark.parametrize("pixels,kwargs,error,words", [
    (np.zeros((10, 10, 3), np.float32), {}, TypeError, "uint8"),
    (np.zeros((10, 10), np.uint8), {}, ValueError, "(10, 10)"),
    (np.zeros((10, 10, 2), np.uint8), {}, ValueError, "(10, 10, 2)"),
    (np.zeros((0, 10, 3), np.uint8), {}, ValueError, "at least 1"),
    ([[[1, 2, 3]]], {}, TypeError, "uint8"),
    (np.zeros((10, 10, 3), np.uint8), dict(steps="line,sketch"), ValueError, "unknown step 'sketch'"),
    (np.zeros((10, 10, 3), np.uint8), dict(seed="many"), TypeError, "seed"),
    (np.zeros((10, 10, 3), np.uint8), dict(seed=-1), ValueError, "--seed takes a whole number"),
    (np.zeros((10, 10, 3), np.uint8), dict(width=100, steps="full"), ValueError, "--width takes"),
    (np.zeros((10, 10, 3), np.uint8), dict(settings={"Nope": 1}), ValueError, "unknown control 'Nope'"),
    (np.zeros((10, 10, 3), np.uint8), dict(settings=[("HScroll3", 1)]), TypeError, "dict"),
])
def test_refuses_bad_input(pixels, kwargs, error, words):
    with pytest.raises(error) as refused:
        nubaros.paint(pixels, **kwargs)
    assert words in str(refused.value)


def test_refuses_a_file_that_is_no_picture(tmp_path):
    (tmp_path / "notes.png").write_text("notes")
    with pytest.raises(ValueError, match="画像を読み込めません"):
        nubaros.paint_file(tmp_path / "notes.png")


def test_a_refused_step_keeps_what_was_made():
    with pytest.raises(nubaros.IncompleteError) as refused:
        nubaros.paint(picture(30, 40), seed=1, steps="surface,line,save")
    assert refused.value.painting.messages[0] == "線描で画像を読み込んで下さい"
    assert len(refused.value.painting.saves) == 1


def test_progress_goes_on_and_stops():
    seen = []
    nubaros.paint(picture(60, 80), seed=2, progress=lambda done, total: seen.append((done, total)))
    assert seen[0][0] == 0 and seen[-1][0] == seen[-1][1]
    assert all(a[0] <= b[0] for a, b in zip(seen, seen[1:]))

    calls = []

    def stop_soon(done, total):
        calls.append(done)
        return len(calls) < 20

    with pytest.raises(nubaros.Stopped):
        nubaros.paint(picture(60, 80), seed=2, progress=stop_soon)
    assert len(calls) == 20

    def fails(done, total):
        raise LookupError("from progress")

    with pytest.raises(LookupError, match="from progress"):
        nubaros.paint(picture(60, 80), seed=2, progress=fails)


def test_ctrl_c_stops_the_painting():
    pixels = picture(300, 400)
    sent = []

    def interrupt():
        time.sleep(0.5)
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    sender = threading.Thread(target=interrupt)
    sender.start()
    # Many full-size saves at 4096: minutes of work, stopped at once.
    with pytest.raises(KeyboardInterrupt):
        nubaros.paint(pixels, seed=1, steps="auto" + ",full" * 50, width=4096, threads=1)
    stopped = time.monotonic()
    sender.join()
    assert stopped - sent[0] < 1.0


def test_two_paintings_at_once_on_two_threads():
    pictures = [picture(60, 80), picture(80, 60)]
    alone = [nubaros.paint(p, seed=5 + i).pixels for i, p in enumerate(pictures)]
    together = [None, None]

    def paint(i):
        together[i] = nubaros.paint(pictures[i], seed=5 + i).pixels

    threads = [threading.Thread(target=paint, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(np.array_equal(a, b) for a, b in zip(alone, together))


def test_version_is_the_programs():
    out = subprocess.run([PROGRAM, "paint", "--version"], capture_output=True, text=True, check=True).stdout
    assert out.split()[-1] == nubaros.__version__


def test_readme_example_runs(tmp_path, monkeypatch):
    readme = (SOURCE / "README.md").read_text()
    example = re.search(r"```python\n(.*?)```", readme.split("## Using nubaros from other programs")[1],
                        re.S).group(1)
    Image.fromarray(picture(240, 320)).save(tmp_path / "photo.jpg")
    monkeypatch.chdir(tmp_path)
    exec(compile(example, "README.md", "exec"), {})
    assert Image.open(tmp_path / "painting.png").size == (516, 383)
