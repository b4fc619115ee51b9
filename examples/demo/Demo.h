#pragma once

#include "IxoChatEngine/ChatEngine.h"
#include "sandbox/Sandbox.h"

#include <functional>

/// The frame of the demo. Each chapter gets a sandbox and a started engine of its own.
namespace Demo {

/// Declares a chapter at namespace scope. Chapters run in the order of their numbers.
struct Chapter
{
    using Story = void (*)(Sandbox::Sandbox &sandbox);

    Chapter(int number, const char *title, Story story);
};

/// Runs every chapter; false when one of them failed.
bool runChapters();

/// Prints a line of the story.
void say(const QString &text);
/// Prints \a claim if it holds, and otherwise ends the chapter as failed.
void check(bool holds, const QString &claim);
/// The same for something that takes a moment: runs the event loop until it has \a happened.
void await(const std::function<bool()> &happened, const QString &claim);

} // namespace Demo
