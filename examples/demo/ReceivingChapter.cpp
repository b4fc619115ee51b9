/*
 * Shows both ways in which messages reach an open chat: pushed by the server while the engine
 * runs, and fetched as a page of history. The user's question comes first, since its server id is
 * what Ben's reply quotes and where the history request starts. The signal handlers keep the
 * latest messages and the key of the answered request for the waits to test.
 */
#include "Demo.h"

using namespace IxoEngine;

namespace {

void tellOfReceiving(Sandbox::Sandbox &sandbox)
{
    ChatEngine *engine = ChatEngine::instance();
    const ClusterID algebra = Sandbox::Sandbox::addGroup(500, "Algebra");
    constexpr quint64 ben = Sandbox::Sandbox::peerUid;
    engine->chatWith(algebra, {});

    ChatMsgPtr delivered;
    ChatMsgPtr received;
    // Empty until a request is answered. An empty optional equals no key, not even 0, so the wait
    // can't end early.
    std::optional<uint> answeredKey;
    const QObject window;
    QObject::connect(engine, &ChatEngine::msgSendSuccess, &window,
                     [&](const ChatMsgPtr &msg) { delivered = msg; });
    QObject::connect(engine, &ChatEngine::receiveChatMsg, &window, [&](const ChatMsgPtr &msg) {
        // The filter keeps the user's own question from being taken for the reply, should it be
        // signalled here as well.
        if (msg->talkerUID() == ben)
            received = msg;
    });
    QObject::connect(engine, &ChatEngine::responseChatMsgs, &window,
                     [&](const ClusterID &, qulonglong, uchar, bool, bool, uint key) { answeredKey = key; });

    // What the class said before you opened the chat is on the server only.
    for (const char *earlier : {"Is the homework due on Friday?", "Yes, by noon.", "Thanks!"})
        sandbox.server().remember(algebra, {ben, earlier});

    Demo::say("You write \"Who has solved exercise 3?\" to the Algebra class.");
    engine->sentTextChatMsg(algebra, "Who has solved exercise 3?");
    Demo::await([&] { return delivered && delivered->msgID() != 0; }, "The server acknowledged it.");

    Demo::say("Ben replies to your question and mentions you.");
    sandbox.server().say(
        algebra,
        {ben, "@Ada I have, it is 12.", ChatMsgType::Text, {Sandbox::Sandbox::ownUid}, delivered->msgID()});
    Demo::await([&] { return received != nullptr; }, "His reply appears in the open chat.");
    Demo::check(received->quoteMsgID() == delivered->msgID(), "It quotes your question.");
    Demo::check(received->isMentionMe(), "It is marked as mentioning you.");

    Demo::say("You scroll up to see what the class said before you came.");
    // The key ties the answer to this request, so an answer to another one doesn't end the wait.
    const uint key = engine->requestChatMsg(algebra, delivered->msgID(), 20, false, true);
    Demo::await([&] { return answeredKey == key; }, "The page before your question has come.");
    std::vector<ChatMsgPtr> page;
    engine->queryChatMsgs(algebra, page, 20, 0);
    // Three earlier messages, the question and the reply make 5. The text is built before check
    // looks at the size, so an empty page must not reach front().
    Demo::check(page.size() == 5, QString("The chat now holds %1 messages, oldest first: \"%2\"")
                                      .arg(page.size())
                                      .arg(page.empty() ? QString() : page.front()->content()));
}

const Demo::Chapter receivingChapter(21, "Receiving messages and history", tellOfReceiving);

} // namespace
