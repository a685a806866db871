// What a program starts ends with it, also when the program is killed (design.md 5.12).
//
// A program that turns this on forks, at its start, a small keeper process of its own session,
// to which every child spawned from then on is made known (spawn.h): by its process group when
// it leads one, by its session when it runs on a terminal of ours, else by itself. The keeper
// holds the reading end of a pipe whose only writer is the program; when the program ends, in
// whatever way, the pipe ends, and the keeper kills (SIGKILL) every group, every process of
// every session and every child still known, and ends too. A child that is reaped is forgotten
// at once; a group or session whose leader was reaped is forgotten once it is empty (checked
// within a second), so that a number the system hands out again is never killed.
//
// Children started detached on purpose (spawn_detached: a default application for a file or
// link, the code editor, vantrel-client, an application's detached executable and the background
// commands of "/api/pco") are not made known: they outlive the program, as their Parts say.
#pragma once

#include "base/error.h"

namespace vantrel::process {

// Starts the keeper. Call it once, early, before the program starts threads of its own.
// Without it (tests, tools), children are not kept.
ErrorOr<void> keep_children_with_program();

namespace detail {

enum class Kept : int { process = 1, group = 2, session = 3 };

// Makes a child known to the keeper; nothing when there is none.
void keep(Kept how, int id);
// The child `pid` was reaped.
void forget_reaped(int pid);

}  // namespace detail

}  // namespace vantrel::process
