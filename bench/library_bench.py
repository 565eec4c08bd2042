"""What calling through Python adds: nubaros.paint of the same 1024 x 768 photo with auto,full
as BM_LibraryPaintsPixels paints it (nb_bench), from a NumPy array, on 1 and 2 threads. Prints
the median of the runs in milliseconds, of the wall clock and of the process's CPU time (the
one to compare on a busy machine; with threads=1 the painting runs on the calling thread).
    PYTHONPATH=build/release/python python3 bench/library_bench.py [RUNS]"""
import os
import pathlib
import statistics
import sys
import time

import numpy as np
from PIL import Image

import nubaros

photos = pathlib.Path(os.environ.get("NB_PHOTOS", pathlib.Path(__file__).parents[2] / "shared" / "photos"))
pixels = np.asarray(Image.open(photos / "dogs_tree.jpg").convert("RGB"))
runs = int(sys.argv[1]) if len(sys.argv) > 1 else 10
for threads in (1, 2):
    wall, cpu = [], []
    for _ in range(runs):
        start, start_cpu = time.perf_counter(), time.process_time()
        nubaros.paint(pixels, steps="auto,full", seed=1, threads=threads)
        wall.append(time.perf_counter() - start)
        cpu.append(time.process_time() - start_cpu)
    print(f"nubaros.paint threads={threads}: {1000 * statistics.median(wall):.1f} ms, "
          f"CPU {1000 * statistics.median(cpu):.1f} ms (medians of {runs})")
