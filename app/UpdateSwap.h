#pragma once
// Finishing a program update that was placed beside the program: when the program runs as
// "new_halvora" it copies itself over "halvora" in the same folder; when it runs as
// "halvora" it removes a "new_halvora" left there. Nothing here fetches or starts a file.

#include <QString>

namespace halvora {

inline constexpr const char *kProgramFileName = "halvora";
inline constexpr const char *kNewProgramFileName = "new_halvora";

enum class UpdateSwapResult { Nothing, RemovedNewFile, ReplacedProgram, Failed };

// `dir` is the folder of the running program file, `runningName` its file name (compared
// exactly, letter case included). The program file is replaced through a temporary file in
// the same folder and a rename, keeping the source's permission bits, so that a failure never
// leaves a truncated program behind.
UpdateSwapResult finishUpdateSwap(const QString &dir, const QString &runningName);

// Replaces `destination` by a copy of `source` atomically (temporary file + rename).
bool copyFileAtomically(const QString &source, const QString &destination);

} // namespace halvora
