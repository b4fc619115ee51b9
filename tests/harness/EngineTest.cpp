/*
 * Starts a fresh engine for each test and releases it afterwards. restart() also replaces the
 * engine behind the fixture's pointer, so a copy of that pointer taken earlier must not be used
 * after it.
 */
#include "harness/EngineTest.h"

#include "engine/ChatEngineImpl.h"
#include "platform/serverproxy/Connection.h"

using namespace IxoChatEngine;

namespace Testing {

EngineTest::~EngineTest()
{
    intervals() = {};
}

void EngineTest::SetUp()
{
    restart();
}

void EngineTest::TearDown()
{
    ChatEngine::release();
}

void EngineTest::restart()
{
    ChatEngine::release();
    engine = ChatEngine::instance();
    engine->init();
}

void EngineTest::settle()
{
    // The engine is drained last, because the two steps before it can still give it work.
    drain(ContactsEngine::instance());
    ServerProxy::Connection::instance().flush();
    drain(engine);
}

DataStore &EngineTest::store() const
{
    return static_cast<ChatEngineImpl *>(engine)->store();
}

ChatMsgPtr EngineTest::addMessage(const ChatMsgPtr &msg) const
{
    bool isNewOrShown = false;
    store().addChatMsg(msg, isNewOrShown);
    return msg;
}

void EngineTest::receiveSnapshot(const Sessions &sessions)
{
    Q_EMIT ContactsEngine::instance()->receiveSessions(sessions, true, 0, 0, 1);
    drain(engine);
}

} // namespace Testing
