// The Python module's native part: one painting through libnubaros with the GIL released. The
// progress hook takes the GIL back at each mark, to run Python's signal handlers (Ctrl+C) and the
// caller's progress function; an exception of either stops the painting and is raised after it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nubaros/nubaros.h"

namespace py = pybind11;

namespace {

struct Hook {
  py::object progress;  // None: only the signals are checked
  std::optional<py::error_already_set> error;
};

int OnProgress(void* user, int64_t done, int64_t total) {
  auto* hook = static_cast<Hook*>(user);
  py::gil_scoped_acquire gil;
  try {
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    if (!hook->progress.is_none()) {
      const py::object goOn = hook->progress(done, total);
      if (goOn.is(py::bool_(false))) return 0;
    }
    return 1;
  } catch (py::error_already_set& e) {
    hook->error = std::move(e);
    return 0;
  }
}

struct FreeOptions {
  void operator()(nubaros_options* o) const { nubaros_options_free(o); }
};
struct FreeResult {
  void operator()(nubaros_result* r) const { nubaros_result_free(r); }
};

// Paints `pixels` (a uint8 array of (rows, columns, 3 or 4) whose pixels and channels lie packed
// within a row) or the file `path`, with options as (name, value or None) pairs. Returns (status,
// error, seed, saves, messages, report): each save a new uint8 array (rows, columns, 3).
py::tuple Paint(const std::vector<std::pair<std::string, std::optional<std::string>>>& options,
                const std::optional<py::array>& pixels, const std::optional<std::string>& path,
                py::object progress) {
  std::unique_ptr<nubaros_options, FreeOptions> o(nubaros_options_new());
  if (!o) throw std::bad_alloc();
  for (const auto& [name, value] : options) {
    const nubaros_status s =
        nubaros_options_set(o.get(), name.c_str(), value ? value->c_str() : nullptr);
    if (s != NUBAROS_OK) {
      return py::make_tuple(static_cast<int>(s), nubaros_options_error(o.get()), 0, py::list(),
                            py::list(), "");
    }
  }
  Hook hook{std::move(progress), std::nullopt};
  nubaros_result* raw = nullptr;
  nubaros_status status;
  if (pixels) {
    const py::buffer_info b = pixels->request();
    if (b.ndim != 3 || b.itemsize != 1)
      throw py::value_error("pixels: a (rows, columns, 3 or 4) uint8 array");
    const auto* data = static_cast<const uint8_t*>(b.ptr);
    const int64_t rows = b.shape[0], columns = b.shape[1], channels = b.shape[2];
    if (b.strides[2] != 1 || b.strides[1] != channels || b.strides[0] < 0 || rows > INT32_MAX ||
        columns > INT32_MAX) {
      throw py::value_error("pixels: the channels and pixels of a row must lie packed");
    }
    py::gil_scoped_release released;
    status = nubaros_paint_pixels(o.get(), data, static_cast<int>(columns), static_cast<int>(rows),
                                  static_cast<size_t>(b.strides[0]), static_cast<int>(channels),
                                  OnProgress, &hook, &raw);
  } else {
    const std::string file = path.value_or("");
    py::gil_scoped_release released;
    status = nubaros_paint_file(o.get(), file.c_str(), OnProgress, &hook, &raw);
  }
  std::unique_ptr<nubaros_result, FreeResult> r(raw);
  if (hook.error) {
    hook.error->restore();
    throw py::error_already_set();
  }
  py::list saves, messages;
  for (size_t i = 0; i < nubaros_result_save_count(r.get()); ++i) {
    const uint8_t* px = nullptr;
    int w = 0, h = 0;
    nubaros_result_save(r.get(), i, &px, &w, &h);
    py::array_t<uint8_t> save({h, w, 3});
    std::copy_n(px, static_cast<size_t>(w) * h * 3, save.mutable_data());
    saves.append(std::move(save));
  }
  for (size_t i = 0; i < nubaros_result_message_count(r.get()); ++i) {
    messages.append(py::str(nubaros_result_message(r.get(), i)));
  }
  return py::make_tuple(static_cast<int>(status), py::str(nubaros_result_error(r.get())),
                        nubaros_result_seed(r.get()), saves, messages,
                        py::str(nubaros_result_report(r.get())));
}

}  // namespace

PYBIND11_MODULE(_nubaros, m) {
  m.doc() = "libnubaros for the nubaros package; use nubaros.paint and nubaros.paint_file.";
  m.def("version", [] { return std::string(nubaros_version()); });
  m.def("paint", &Paint, py::arg("options"), py::arg("pixels"), py::arg("path"),
        py::arg("progress"));
  m.attr("BAD_ARGUMENT") = static_cast<int>(NUBAROS_BAD_ARGUMENT);
  m.attr("BAD_OPTION") = static_cast<int>(NUBAROS_BAD_OPTION);
  m.attr("BAD_PICTURE") = static_cast<int>(NUBAROS_BAD_PICTURE);
  m.attr("STOPPED") = static_cast<int>(NUBAROS_STOPPED);
  m.attr("NO_MEMORY") = static_cast<int>(NUBAROS_NO_MEMORY);
  m.attr("INCOMPLETE") = static_cast<int>(NUBAROS_INCOMPLETE);
}
