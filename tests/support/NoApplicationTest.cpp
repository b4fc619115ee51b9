// A program without a QCoreApplication, as a host that forgot it would be.
#include "IxoChatEngine/ChatEngine.h"
#include "IxoChatEngine/ChatInClassEngine.h"
#include "IxoChatEngine/ChatListDataWorker.h"
#include "IxoChatEngine/ExamManager.h"
#include "IxoChatEngine/HomeworkManager.h"
#include "IxoChatEngine/TaskSyncManager.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Singleton
{
    const char *name;
    std::function<void()> instance;
};

class NoApplicationTest : public testing::TestWithParam<Singleton>
{
};

// Without the check the first call waits for ever for its thread's event loop.
TEST_P(NoApplicationTest, FirstInstanceStopsAtOnceNamingTheApplicationObject)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_DEATH(GetParam().instance(), "without a QCoreApplication");
}

INSTANTIATE_TEST_SUITE_P(
    EverySingletonWithAThread, NoApplicationTest,
    testing::Values(Singleton{"ChatEngine", [] { IxoEngine::ChatEngine::instance(); }},
                    Singleton{"ChatInClassEngine", [] { IxoEngine::ChatInClassEngine::instance(); }},
                    Singleton{"ChatListDataWorker", [] { ChatListDataWorker::instance(); }},
                    Singleton{"ExamManager", [] { ExamManager::instance(); }},
                    Singleton{"HomeworkManager", [] { HomeworkManager::instance(); }},
                    Singleton{"TaskSyncManager", [] { TaskSyncManager::instance(); }}),
    [](const testing::TestParamInfo<Singleton> &info) { return std::string(info.param.name); });

} // namespace
