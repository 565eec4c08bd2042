#pragma once
// Threads the system may refuse (the user's process limit, ulimit -u): whoever asks for one can
// do the work on the threads it has, so a refusal costs time, never the program.
#include <functional>
#include <string>
#include <thread>

namespace nb {

/// A thread running `work`, or one that is not joinable when the system gives none: the caller
/// then does the work itself. The first refusal in the process is said in one line.
std::thread StartThread(std::function<void()> work);

/// Where that line goes: `say` takes it without the program's name (null: standard error, after
/// "nubaros: "). `say` may be called from any thread.
void SayFewerThreadsBy(std::function<void(const std::string& line)> say);

/// How many threads besides the calling one, up to `wanted`, the system gives at once now, said
/// to no one. They are held until all are asked for, and on return they are gone, counting
/// against no limit.
int ThreadsGiven(int wanted);

}  // namespace nb
