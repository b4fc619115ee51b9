/*
 * Gives the chat list tests a worker on its own thread and blocking helpers around it. A test
 * calls load() to bring the list up, changes something, then reads rows() or ids(), which wait for
 * the worker's answer.
 */
#pragma once

#include "IxoChatEngine/ChatListDataWorker.h"
#include "async/Post.h"
#include "harness/EngineTest.h"
#include "platform/core/CoreEngine.h"
#include "platform/course/CourseEngine.h"

namespace Testing {

using Ids = std::vector<quint64>;
using Worker = ChatListDataWorker;

inline IxoEngine::ClusterID groupId(quint64 id)
{
    return {id, IxoEngine::ClusterType::Group};
}

inline Ids idsOf(const IxoEngine::Sessions &sessions)
{
    Ids ids;
    for (const auto &session : sessions)
        ids.push_back(session->clusterID().id());
    return ids;
}

/// The worker on its thread over a real engine, without the guidance rows and not loaded yet.
class ChatListFixture : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Set to true, this setting keeps the guidance row out; a test that wants the row sets it
        // to false.
        IxoEngine::CoreEngine::instance()->setSettingValue("userGuidance", true);
        worker = Worker::instance();
    }

    void TearDown() override
    {
        // The worker goes first, while the engines it follows are still set up.
        Worker::release();
        IxoEngine::CourseEngine::instance()->clear();
        EngineTest::TearDown();
    }

    void onWorker(const std::function<void()> &call)
    {
        ixo_async::post(worker, call);
        // Waiting here lets calls capture the caller's locals by reference.
        drain(worker);
    }

    void load()
    {
        IxoEngine::ContactsEngine::instance()->completeSync();
        settle();
        onWorker([this] { worker->checkSourceDataComplete(); });
    }

    IxoEngine::Sessions rows()
    {
        std::optional<IxoEngine::Sessions> answer;
        // Declared after answer, so it is destroyed before the variable that the callback writes.
        QObject context;
        worker->getSortedSessions(
            0, [&](const IxoEngine::Sessions &sessions) { answer = sessions; }, &context);
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(IxoEngine::Sessions());
    }

    Ids ids() { return idsOf(rows()); }

    Worker *worker = nullptr;
};

} // namespace Testing
