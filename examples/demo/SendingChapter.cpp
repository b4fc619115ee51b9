/*
 * Follows messages through success, refusal, resending and recall. The sandbox server is switched
 * to refuse group messages and later restored, while three signal handlers keep the last message
 * delivered, refused and recalled. Each step works on what the one before left there: the refused
 * message is resent, and once delivered it is recalled.
 */
#include "Demo.h"

using namespace IxoEngine;

namespace {

void tellOfSending(Sandbox::Sandbox &sandbox)
{
    ChatEngine *engine = ChatEngine::instance();
    const ClusterID algebra = Sandbox::Sandbox::addGroup(500, "Algebra");

    ChatMsgPtr delivered;
    ChatMsgPtr refused;
    ChatMsgPtr recalled;
    const QObject window;
    QObject::connect(engine, &ChatEngine::msgSendSuccess, &window,
                     [&](const ChatMsgPtr &msg) { delivered = msg; });
    QObject::connect(engine, &ChatEngine::msgSendFailure, &window,
                     [&](const ChatMsgPtr &msg) { refused = msg; });
    QObject::connect(engine, &ChatEngine::undoChatMsg, &window,
                     [&](const ChatMsgPtr &msg) { recalled = msg; });

    Demo::say("You write \"Good morning!\" to the Algebra class.");
    engine->sentTextChatMsg(algebra, "Good morning!");
    Demo::await([&] { return delivered && delivered->msgID() != 0; }, "The server acknowledged it.");

    Demo::say("The teacher mutes the class, and you write \"The answer is 41.\"");
    // The refusal stays in force until restore() is called, so the resending has to come after
    // that.
    sandbox.server().refuse<ChatInGroup>(ResponseCode::ClusterMuted);
    engine->sentTextChatMsg(algebra, "The answer is 41.");
    Demo::await([&] { return refused && refused->sentStatus() == SentStatus::Failed; },
                "The server refused it, so it is marked as failed.");

    Demo::say("The mute ends, and you send the message again.");
    sandbox.server().restore();
    engine->resendMsg(refused);
    // Until the resent message succeeds, delivered still holds "Good morning!". Comparing local
    // ids tells the two apart, where a test for null would pass at once.
    Demo::await([&] { return delivered->localID() == refused->localID(); }, "This time it was delivered.");

    Demo::say("The answer was 42. You recall the message.");
    engine->cancelChatMsg(delivered);
    Demo::await([&] { return recalled && recalled->isUndone(); }, "The server recalled it.");
}

const Demo::Chapter sendingChapter(20, "Sending messages", tellOfSending);

} // namespace
