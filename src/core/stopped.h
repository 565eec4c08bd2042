#pragma once
// The stop of a running command, asked for by the user.

namespace nb {

/// Thrown by Services::Progress() once a stop was requested; the command's runner catches it.
/// Not a std::exception, so that no handler for ordinary failures takes it by accident.
struct Stopped {};

}  // namespace nb
