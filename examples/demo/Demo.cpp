/*
 * Runs the registered chapters by number, each on a fresh sandbox and between the start and the
 * release of a chat engine. A claim that doesn't hold throws from check, directly or by way of
 * await, and the runner turns the exception into a failed chapter. The sandbox is built before the
 * engine starts and is destroyed after the release.
 */
#include "Demo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <iostream>
#include <map>
#include <stdexcept>

namespace Demo {

namespace {

constexpr std::chrono::seconds patience{30};

struct Entry
{
    const char *title;
    Chapter::Story story;
};

std::multimap<int, Entry> &chapters()
{
    // Chapters register from constructors of global objects in several files, whose order isn't
    // fixed. A local static exists from the first call on, whichever comes first.
    static std::multimap<int, Entry> all;
    return all;
}

bool run(const Entry &chapter)
{
    std::cout << '\n' << chapter.title << std::endl;
    Sandbox::Sandbox sandbox;
    IxoEngine::ChatEngine::instance()->init();

    bool isDone = true;
    try {
        chapter.story(sandbox);
    } catch (const std::runtime_error &failure) {
        std::cout << "  FAILED: " << failure.what() << std::endl;
        isDone = false;
    }
    IxoEngine::ChatEngine::release();
    return isDone;
}

} // namespace

Chapter::Chapter(int number, const char *title, Story story)
{
    chapters().insert({number, {title, story}});
}

bool runChapters()
{
    bool allDone = true;
    // The call stands left of the &&, so a failed chapter doesn't keep the later ones from
    // running.
    for (const auto &[number, chapter] : chapters())
        allDone = run(chapter) && allDone;
    return allDone;
}

void say(const QString &text)
{
    std::cout << "  " << text.toStdString() << std::endl;
}

void check(bool holds, const QString &claim)
{
    if (!holds)
        throw std::runtime_error(claim.toStdString());
    say("  ok: " + claim);
}

void await(const std::function<bool()> &happened, const QString &claim)
{
    const QDeadlineTimer deadline(patience);
    while (!happened() && !deadline.hasExpired()) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }
    check(happened(), claim);
}

} // namespace Demo
