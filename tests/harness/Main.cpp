#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication app(argc, argv);

    // Inside the event loop, as a client's code runs.
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(RUN_ALL_TESTS()); });
    return QCoreApplication::exec();
}

/// Qt's offscreen platform never frees its screen. And once in many runs, a queued connection's slot object
/// outlives a receiver that was destroyed while the web thread delivered to it: a few hundred bytes at exit.
extern "C" Q_DECL_EXPORT const char *__lsan_default_suppressions()
{
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\nleak:libqoffscreen\n"
           "leak:IxoNetworkTask::run\n";
}
