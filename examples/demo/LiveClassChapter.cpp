/*
 * Plays a lesson in which a teacher asks a question, twelve answers come in and the earlier
 * history is read back. The engine's signals write into local variables, and each step waits until
 * these show the expected state. The id from the acknowledgement is needed later, as the point
 * from which the history is requested.
 */
#include "Demo.h"
#include "IxoChatEngine/ChatInClassEngine.h"
#include "platform/base/IxoTime.h"
#include "sandbox/chat/LiveClasses.h"

#include <QScopeGuard>

using namespace IxoEngine;
using namespace Demo;

namespace {

void tellOfALiveClass(Sandbox::Sandbox &sandbox)
{
    using Engine = ChatInClassEngine;
    constexpr quint64 student = Sandbox::Sandbox::peerUid;
    const ContactsInClassID lesson(7, 0, Sandbox::Sandbox::schoolId, 501);
    Sandbox::LiveClasses classes(sandbox.server(), sandbox.web());
    classes.remember(lesson, student, "Is the teacher here yet?");

    Engine *engine = Engine::instance();
    // The view is declared further down and so is destroyed first, which cuts its connections
    // before the engine is released, also when a wait throws.
    const auto release = qScopeGuard(&Engine::release);
    uint acknowledgedId = 0;
    std::size_t shown = 0;
    QList<ChatInClassMessagePtr> history;
    QObject view;
    QObject::connect(engine, &Engine::msgSendSuccess, &view,
                     [&](auto, auto, uint mainId) { acknowledgedId = mainId; });
    QObject::connect(engine, &Engine::replyChatInClassMsgList, &view,
                     [&](auto, const auto &page) { history = page; });
    QObject::connect(engine, &Engine::receiveMsgInClass, &view, [&](const auto &batch) {
        say(QString("  | a batch of %1").arg(batch.size()));
        shown += batch.size();
    });
    engine->resetSlaveClass({lesson}, history, -1, 0);

    engine->sendTextMsgInClass(lesson, uint(IxoTime::getSecsSinceEpoch()), "What is six times seven?",
                               "Algebra");
    await([&] { return acknowledgedId != 0 && shown == 1; },
          "The teacher's question is shown and acknowledged.");

    for (int answer = 0; answer < 12; ++answer)
        classes.say(lesson, student, "42");
    // The count runs on from the teacher's own question: 1 + 12 = 13. How the answers are split
    // into batches doesn't matter to the sum.
    await([&] { return shown == 13; }, "Twelve answers at once reach the view in small batches.");

    engine->getChatInClassMsgList(lesson, 0, acknowledgedId, 20, 1);
    // The list was passed empty to the reset and is filled by the reply signal, so a page with at
    // least one message ends the wait and makes first() valid.
    await([&] { return !history.isEmpty(); }, "The history holds what was said before the question:");
    say("  | " + history.first()->decodeFromContent("content").toString());
}

const Chapter liveClassChapter(70, "A live class", tellOfALiveClass);

} // namespace
